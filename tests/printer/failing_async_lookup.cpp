// Preloaded into the program by the printer tests: the C library's
// asynchronous name lookup cannot start, as when no thread can be made.
#include <netdb.h>

extern "C" int getaddrinfo_a(int, gaicb*[], int, sigevent*) { return EAI_AGAIN; }
