// The standard capabilities' short names in the order a compiled terminfo
// entry stores them (booleans, numbers, strings: the format's own order, the
// obsolete termcap ones last), and a sorted index of each list made at
// compile time, so that a name is found without relocated pointers.
#include "platform/terminal/terminfo_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quobex {

namespace {

// A word's position in these lists is its index in the compiled entry, so a word added, dropped or
// moved shifts the meaning of all that follow it. Each word, the last one too, needs exactly one
// space after it: counting and splitting both rely on that.
constexpr std::string_view kFlagNames =
    "bw am xsb xhp xenl eo gn hc km hs in da db mir msgr os eslok xt hz ul xon nxon mc5i "
    "chts nrrmc npc ndscr ccc bce hls xhpa crxm daisy xvpa sam cpix lpix OTbs OTns OTnc "
    "OTMT OTNL OTpt OTxr ";

constexpr std::string_view kNumberNames =
    "cols it lines lm xmc pb vt wsl nlab lh lw ma wnum colors pairs ncv bufsz spinv "
    "spinh maddr mjump mcs mls npins orc orl orhi orvi cps widcs btns bitwin bitype OTug "
    "OTdC OTdN OTdB OTdT OTkn ";

// The order follows no pattern that could be computed: kf10 stands between kf1 and kf2, while kf11
// comes much later.
constexpr std::string_view kStringNames =
    "cbt bel cr csr tbc clear el ed hpa cmdch cup cud1 home civis cub1 mrcup cnorm cuf1 "
    "ll cuu1 cvvis dch1 dl1 dsl hd smacs blink bold smcup smdc dim smir invis prot rev "
    "smso smul ech rmacs sgr0 rmcup rmdc rmir rmso rmul flash ff fsl is1 is2 is3 if ich1 "
    "il1 ip kbs ktbc kclr kctab kdch1 kdl1 kcud1 krmir kel ked kf0 kf1 kf10 kf2 kf3 kf4 "
    "kf5 kf6 kf7 kf8 kf9 khome kich1 kil1 kcub1 kll knp kpp kcuf1 kind kri khts kcuu1 "
    "rmkx smkx lf0 lf1 lf10 lf2 lf3 lf4 lf5 lf6 lf7 lf8 lf9 rmm smm nel pad dch dl cud "
    "ich indn il cub cuf rin cuu pfkey pfloc pfx mc0 mc4 mc5 rep rs1 rs2 rs3 rf rc vpa "
    "sc ind ri sgr hts wind ht tsl uc hu iprog ka1 ka3 kb2 kc1 kc3 mc5p rmp acsc pln "
    "kcbt smxon rmxon smam rmam xonc xoffc enacs smln rmln kbeg kcan kclo kcmd kcpy kcrt "
    "kend kent kext kfnd khlp kmrk kmsg kmov knxt kopn kopt kprv kprt krdo kref krfr "
    "krpl krst kres ksav kspd kund kBEG kCAN kCMD kCPY kCRT kDC kDL kslt kEND kEOL kEXT "
    "kFND kHLP kHOM kIC kLFT kMSG kMOV kNXT kOPT kPRV kPRT kRDO kRPL kRIT kRES kSAV kSPD "
    "kUND rfi kf11 kf12 kf13 kf14 kf15 kf16 kf17 kf18 kf19 kf20 kf21 kf22 kf23 kf24 kf25 "
    "kf26 kf27 kf28 kf29 kf30 kf31 kf32 kf33 kf34 kf35 kf36 kf37 kf38 kf39 kf40 kf41 "
    "kf42 kf43 kf44 kf45 kf46 kf47 kf48 kf49 kf50 kf51 kf52 kf53 kf54 kf55 kf56 kf57 "
    "kf58 kf59 kf60 kf61 kf62 kf63 el1 mgc smgl smgr fln sclk dclk rmclk cwin wingo hup "
    "dial qdial tone pulse hook pause wait u0 u1 u2 u3 u4 u5 u6 u7 u8 u9 op oc initc "
    "initp scp setf setb cpi lpi chr cvr defc swidm sdrfq sitm slm smicm snlq snrmq sshm "
    "ssubm ssupm sum rwidm ritm rlm rmicm rshm rsubm rsupm rum mhpa mcud1 mcub1 mcuf1 "
    "mvpa mcuu1 porder mcud mcub mcuf mcuu scs smgb smgbp smglp smgrp smgt smgtp sbim "
    "scsd rbim rcsd subcs supcs docr zerom csnm kmous minfo reqmp getm setaf setab pfxl "
    "devt csin s0ds s1ds s2ds s3ds smglr smgtb birep binel bicr colornm defbi endbi "
    "setcolor slines dispc smpch rmpch smsc rmsc pctrm scesc scesa ehhlm elhlm elohlm "
    "erhlm ethlm evhlm sgr1 slength OTi2 OTrs OTnl OTbc OTko OTma OTG2 OTG3 OTG1 OTG4 "
    "OTGR OTGL OTGU OTGD OTGH OTGV OTGC meml memu box1 ";

constexpr std::size_t wordCount(std::string_view words) {
  // Counting spaces gives the number of words only because the last word has its space too: "bw am
  // " counts 2.
  return static_cast<std::size_t>(std::count(words.begin(), words.end(), ' '));
}

// Where each word starts and how long it is, and the words' order sorted.
template <std::size_t N>
struct NameIndex {
  // The string list is longer than 255 characters, so starts need 16 bits, while a single word's
  // length fits in 8.
  std::array<std::uint16_t, N> start{};
  std::array<std::uint8_t, N> length{};
  std::array<std::uint16_t, N> sorted{};
};

// N must be wordCount(words). With a larger N the search for a space would run out of words and
// fail.
template <std::size_t N>
constexpr NameIndex<N> indexOf(std::string_view words) {
  NameIndex<N> index;
  std::size_t at = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t end = words.find(' ', at);
    index.start[i] = static_cast<std::uint16_t>(at);
    // For "bw am xsb " the first round finds the space at 2 and stores start 0, length 2; the next
    // begins at 3.
    index.length[i] = static_cast<std::uint8_t>(end - at);
    index.sorted[i] = static_cast<std::uint16_t>(i);
    at = end + 1;
  }
  const auto word = [&](std::uint16_t i) { return words.substr(index.start[i], index.length[i]); };
  // Sorts positions, not words, so the lists keep the entry's order. Comparison is by character,
  // capitals first: in the flag list sorted[0] is 40, the position of "OTMT".
  std::sort(index.sorted.begin(), index.sorted.end(),
            [&](std::uint16_t a, std::uint16_t b) { return word(a) < word(b); });
  return index;
}

// Halves over the sorted positions and returns the word's place in the list, not its rank in the
// sorted order: "am" among the flags gives 1. `words` must be the list the index was built from,
// since the index holds only offsets into it.
template <std::size_t N>
int find(const NameIndex<N>& index, std::string_view words, std::string_view name) {
  const auto word = [&](std::uint16_t i) { return words.substr(index.start[i], index.length[i]); };
  const auto at =
      std::lower_bound(index.sorted.begin(), index.sorted.end(), name,
                       [&](std::uint16_t i, std::string_view n) { return word(i) < n; });
  // lower_bound also stops at the next greater word when the name is missing, so the word itself
  // is compared before its position is returned.
  return at != index.sorted.end() && word(*at) == name ? *at : -1;
}

// The list sets its own array size, so a changed list needs no count updated by hand.
constexpr auto kFlagIndex = indexOf<wordCount(kFlagNames)>(kFlagNames);
constexpr auto kNumberIndex = indexOf<wordCount(kNumberNames)>(kNumberNames);
constexpr auto kStringIndex = indexOf<wordCount(kStringNames)>(kStringNames);

}  // namespace

int standardFlagIndex(std::string_view name) { return find(kFlagIndex, kFlagNames, name); }
// "colors" gives 13, the slot that TerminfoEntry::number then reads from the entry's numbers.
int standardNumberIndex(std::string_view name) { return find(kNumberIndex, kNumberNames, name); }
int standardStringIndex(std::string_view name) { return find(kStringIndex, kStringNames, name); }

// The views are of string literals and stay valid for the whole run.
std::string_view standardFlagNames() { return kFlagNames; }
std::string_view standardNumberNames() { return kNumberNames; }
std::string_view standardStringNames() { return kStringNames; }

}  // namespace quobex
