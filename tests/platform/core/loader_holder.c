// A library whose loading waits, inside the loader, until the test lets it
// go: while it waits, the loader's lock is held, as it is while the program
// loads its report library. It says that it waits on the descriptor
// TOLVAN_TEST_HOLDING names and waits for a byte on TOLVAN_TEST_RELEASE.
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void HoldTheLoader(void) {
  const char* holding = getenv("TOLVAN_TEST_HOLDING");
  const char* release = getenv("TOLVAN_TEST_RELEASE");
  if (!holding || !release) return;
  char byte = 1;
  if (write(atoi(holding), &byte, 1) != 1) return;
  (void)read(atoi(release), &byte, 1);
}
