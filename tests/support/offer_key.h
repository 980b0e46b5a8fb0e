// Answering "Hit any key to return to system" from a test: the program throws
// away the keys typed during its pause before the prompt, so a test cannot
// know when its key counts.
#pragma once

#include <chrono>

namespace quobex::testing {

// Offers a key, then waits a while for the end, again and again until the
// program has ended. Returns what `waitForEnd` returned for the end, or -1
// when the program was still running after the last offer.
template <typename OfferKey, typename WaitForEnd>
int offerKeyUntilEnd(OfferKey offerKey, WaitForEnd waitForEnd) {
  constexpr int kOffers = 40;
  constexpr std::chrono::milliseconds kWait{250};
  for (int offer = 0; offer < kOffers; ++offer) {
    offerKey();
    if (const int status = waitForEnd(kWait); status != -1) return status;
  }
  return -1;
}

}  // namespace quobex::testing
