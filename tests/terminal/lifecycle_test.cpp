// The terminal's lifecycle: every event in every phase, and where it leads.
#include "platform/terminal/lifecycle.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

using Event = TerminalEvent;
using Phase = TerminalPhase;
using Step = TerminalStep;

struct Row {
  Phase from;
  Event event;
  Phase to;
  Step step;
};

constexpr Row kTransitions[] = {
    // Not taken yet: only the start takes it; an end before it gives nothing back.
    {Phase::Waiting, Event::Start, Phase::Held, Step::TakeAndAsk},
    {Phase::Waiting, Event::Stop, Phase::Waiting, Step::Nothing},
    {Phase::Waiting, Event::Continue, Phase::Waiting, Step::Nothing},
    {Phase::Waiting, Event::Resize, Phase::Waiting, Step::Nothing},
    {Phase::Waiting, Event::Crash, Phase::Ended, Step::Nothing},
    {Phase::Waiting, Event::End, Phase::Ended, Step::Nothing},
    // Held: a stop gives it back; a continue without a stop first (SIGSTOP)
    // sets the program's modes again over whatever the shell set meanwhile.
    {Phase::Held, Event::Start, Phase::Held, Step::Nothing},
    {Phase::Held, Event::Stop, Phase::GivenBack, Step::GiveBack},
    {Phase::Held, Event::Continue, Phase::Held, Step::TakeAgain},
    {Phase::Held, Event::Resize, Phase::Held, Step::Repaint},
    {Phase::Held, Event::Crash, Phase::Ended, Step::GiveBack},
    {Phase::Held, Event::End, Phase::Ended, Step::GiveBack},
    // Given back for a stop: the continue takes it again; a resize meanwhile
    // is measured then; nothing is left to give back at the end.
    {Phase::GivenBack, Event::Start, Phase::GivenBack, Step::Nothing},
    {Phase::GivenBack, Event::Stop, Phase::GivenBack, Step::Nothing},
    {Phase::GivenBack, Event::Continue, Phase::Held, Step::Take},
    {Phase::GivenBack, Event::Resize, Phase::GivenBack, Step::Nothing},
    {Phase::GivenBack, Event::Crash, Phase::Ended, Step::Nothing},
    {Phase::GivenBack, Event::End, Phase::Ended, Step::Nothing},
    // Ended: for good.
    {Phase::Ended, Event::Start, Phase::Ended, Step::Nothing},
    {Phase::Ended, Event::Stop, Phase::Ended, Step::Nothing},
    {Phase::Ended, Event::Continue, Phase::Ended, Step::Nothing},
    {Phase::Ended, Event::Resize, Phase::Ended, Step::Nothing},
    {Phase::Ended, Event::Crash, Phase::Ended, Step::Nothing},
    {Phase::Ended, Event::End, Phase::Ended, Step::Nothing},
};

TEST(TerminalLifecycleTest, EveryEventInEveryPhase) {
  for (const Row& row : kTransitions) {
    EXPECT_EQ(transition(row.from, row.event), (TerminalTransition{row.to, row.step}))
        << "phase " << static_cast<int>(row.from) << ", event " << static_cast<int>(row.event);
  }
}

}  // namespace
}  // namespace quobex
