// Whether the test program runs under Wine rather than on Windows itself, for
// the few cases where Wine's platform functions differ from Windows (skip
// them there with a note saying how).
#ifndef QAXDBG_TEST_WINE_HPP
#define QAXDBG_TEST_WINE_HPP

namespace qaxtest {

bool running_under_wine();

} // namespace qaxtest

#endif // QAXDBG_TEST_WINE_HPP
