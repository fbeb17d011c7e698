// The field-table printers, exact bytes: per record a zero record, all bytes
// 0xFF, a byte ramp (byte k holds k, so every field shows its own bytes and a
// swapped or shifted row stands out) and the sign boundaries of its signed
// 16-bit fields; then the null guard of every record printer.
#include "QaxDbg.h"
#include "support/capture.hpp"
#include "support/exported_printers.hpp"
#include "support/records.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using qaxtest::filled;
using qaxtest::ramp;
using qaxtest::with;

// One row of the table. The record's type appears only inside print, so rows for V_ERR, V_TIME and
// the other records can sit in one vector and run through one test body.
struct Case {
    // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores here and stops on a duplicate, so a new row needs a name not used yet.
    std::string name;
    // Takes no arguments because the closure already holds both the printer and its record. Each
    // call prints the record again from the start.
    std::function<std::string()> print;
    // The whole output of the printer, with padding and line ends, since the test compares
    // complete strings and not single fields.
    std::string expected;
};

// R is deduced from the printer and from the record, and both must agree, so pairing a printer
// with another record's type does not compile. QAXDBG_CALL is part of the pointer type and has to
// match the declaration of the exported printers. The record comes in by value, which lets a row
// pass a temporary such as V_ERR{} or the result of filled, ramp or with.
template <typename R>
Case make(std::string name, void(QAXDBG_CALL *printer)(FILE *, const R *), R record,
          std::string expected)
{
    // The outer closure captures printer and record by copy. Both are parameters of make and are
    // gone once it returns, so a capture by reference would leave the closure with dangling
    // references by the time the test runs. The inner lambda may use references because it refers
    // to the closure's own copies, which live as long as the Case does.
    return {
        std::move(name),
        [printer, record] { return qaxtest::capture([&](FILE *out) { printer(out, &record); }); },
        std::move(expected)};
}

// Builds the table on the first call and hands out the same one afterwards. Keeping it inside a
// function means it is ready whenever the instantiation below asks for it, whatever the order in
// which globals are initialised.
const std::vector<Case> &cases()
{
    // Ramp values combine the low byte first: the second V_ERR field holds bytes 2 and 3 and
    // prints 0x0302, which is 3 * 256 + 2 = 770. The all-0xFF rows separate signed from unsigned
    // 16-bit fields: an unsigned one prints 0xFFFF(65535), while a signed one is widened with its
    // sign and prints 0xFFFFFFFF. The decimal part depends on the printer as well: for the same
    // widened bits V_TIME's msec shows -1 and V_IOR's size shows 4294967295.
    static const std::vector<Case> all = {
        make("V_ERR_zero", fPrint_V_ERR, V_ERR{},
             "error stn       :     0x0000(0)\n"
             "error code      :     0x0000(0)\n"
             "fatal(reserved) : 0x00000000(0)\n"
             "flag(reserved)  :     0x0000(0)\n"
             "dummy1(reserved):     0x0000(0)\n"
             "rqid(reserved)  : 0x00000000(0)\n"),
        make("V_ERR_all_FF", fPrint_V_ERR, filled<V_ERR>(0xFF),
             "error stn       :     0xFFFF(65535)\n"
             "error code      :     0xFFFF(65535)\n"
             "fatal(reserved) : 0xFFFFFFFF(-1)\n"
             "flag(reserved)  :     0xFFFF(65535)\n"
             "dummy1(reserved):     0xFFFF(65535)\n"
             "rqid(reserved)  : 0xFFFFFFFF(-1)\n"),
        make("V_ERR_byte_ramp", fPrint_V_ERR, ramp<V_ERR>(),
             "error stn       :     0x0100(256)\n"
             "error code      :     0x0302(770)\n"
             "fatal(reserved) : 0x07060504(117835012)\n"
             "flag(reserved)  :     0x0908(2312)\n"
             "dummy1(reserved):     0x0B0A(2826)\n"
             "rqid(reserved)  : 0x0F0E0D0C(252579084)\n"),
        make("V_STATUS_zero", fPrint_V_STATUS, V_STATUS{},
             "src_stn         :     0x0000(0)\n"
             "b_sts           :       0x00(0)\n"
             "v_sts           :       0x00(0)\n"
             "t_sts           :       0x00(0)\n"
             "dummy           :       0x00(0)\n"
             "master          :     0x0000(0)\n"
             "cpu_sts1        : 0x00000000(0)\n"
             "cpu_sts2        : 0x00000000(0)\n"
             "vhf_sts1        : 0x00000000(0)\n"
             "vhf_sts2        : 0x00000000(0)\n"
             "rsv_sts1        : 0x00000000(0)\n"
             "rsv_sts2        : 0x00000000(0)\n"
             "brc_sts1        : 0x00000000(0)\n"
             "brc_sts2        : 0x00000000(0)\n"),
        make("V_STATUS_all_FF", fPrint_V_STATUS, filled<V_STATUS>(0xFF),
             "src_stn         :     0xFFFF(65535)\n"
             "b_sts           :       0xFF(255)\n"
             "v_sts           :       0xFF(255)\n"
             "t_sts           :       0xFF(255)\n"
             "dummy           :       0xFF(255)\n"
             "master          :     0xFFFF(65535)\n"
             "cpu_sts1        : 0xFFFFFFFF(-1)\n"
             "cpu_sts2        : 0xFFFFFFFF(-1)\n"
             "vhf_sts1        : 0xFFFFFFFF(-1)\n"
             "vhf_sts2        : 0xFFFFFFFF(-1)\n"
             "rsv_sts1        : 0xFFFFFFFF(-1)\n"
             "rsv_sts2        : 0xFFFFFFFF(-1)\n"
             "brc_sts1        : 0xFFFFFFFF(-1)\n"
             "brc_sts2        : 0xFFFFFFFF(-1)\n"),
        make("V_STATUS_byte_ramp", fPrint_V_STATUS, ramp<V_STATUS>(),
             "src_stn         :     0x0100(256)\n"
             "b_sts           :       0x02(2)\n"
             "v_sts           :       0x03(3)\n"
             "t_sts           :       0x04(4)\n"
             "dummy           :       0x05(5)\n"
             "master          :     0x0706(1798)\n"
             "cpu_sts1        : 0x0B0A0908(185207048)\n"
             "cpu_sts2        : 0x0F0E0D0C(252579084)\n"
             "vhf_sts1        : 0x13121110(319951120)\n"
             "vhf_sts2        : 0x17161514(387323156)\n"
             "rsv_sts1        : 0x1B1A1918(454695192)\n"
             "rsv_sts2        : 0x1F1E1D1C(522067228)\n"
             "brc_sts1        : 0x23222120(589439264)\n"
             "brc_sts2        : 0x27262524(656811300)\n"),
        make("V_TIME_zero", fPrint_V_TIME, V_TIME{},
             "sec             : 0x00000000(0)\n"
             "msec            :     0x0000(0)\n"
             "master_stn      :     0x0000(0)\n"),
        make("V_TIME_all_FF", fPrint_V_TIME, filled<V_TIME>(0xFF),
             "sec             : 0xFFFFFFFF(4294967295)\n"
             "msec            :     0xFFFFFFFF(-1)\n"
             "master_stn      :     0xFFFF(65535)\n"),
        make("V_TIME_byte_ramp", fPrint_V_TIME, ramp<V_TIME>(),
             "sec             : 0x03020100(50462976)\n"
             "msec            :     0x0504(1284)\n"
             "master_stn      :     0x0706(1798)\n"),
        make("V_TIME_signed_7FFF", fPrint_V_TIME, with<V_TIME>([](V_TIME &r) { r.msec = 0x7FFF; }),
             "sec             : 0x00000000(0)\n"
             "msec            :     0x7FFF(32767)\n"
             "master_stn      :     0x0000(0)\n"),
        make("V_TIME_signed_8000", fPrint_V_TIME,
             with<V_TIME>([](V_TIME &r) { r.msec = static_cast<int16_t>(0x8000); }),
             "sec             : 0x00000000(0)\n"
             "msec            :     0xFFFF8000(-32768)\n"
             "master_stn      :     0x0000(0)\n"),
        make("V_VTIME_zero", fPrint_V_VTIME, V_VTIME{},
             "sec             : 0x00000000(0)\n"
             "msec            :     0x0000(0)\n"
             "rsv             :       0x00(0)\n"
             "npoint          :       0x00(0)\n"
             "flag            : 0x00000000(0)\n"
             "master_stn      :     0x0000(0)\n"
             "source_stn      :     0x0000(0)\n"),
        make("V_VTIME_all_FF", fPrint_V_VTIME, filled<V_VTIME>(0xFF),
             "sec             : 0xFFFFFFFF(4294967295)\n"
             "msec            :     0xFFFFFFFF(-1)\n"
             "rsv             :       0xFF(255)\n"
             "npoint          :       0xFF(255)\n"
             "flag            : 0xFFFFFFFF(4294967295)\n"
             "master_stn      :     0xFFFF(65535)\n"
             "source_stn      :     0xFFFF(65535)\n"),
        make("V_VTIME_byte_ramp", fPrint_V_VTIME, ramp<V_VTIME>(),
             "sec             : 0x03020100(50462976)\n"
             "msec            :     0x0504(1284)\n"
             "rsv             :       0x06(6)\n"
             "npoint          :       0x07(7)\n"
             "flag            : 0x0B0A0908(185207048)\n"
             "master_stn      :     0x0D0C(3340)\n"
             "source_stn      :     0x0F0E(3854)\n"),
        make("V_VTIME_signed_7FFF", fPrint_V_VTIME,
             with<V_VTIME>([](V_VTIME &r) { r.msec = 0x7FFF; }),
             "sec             : 0x00000000(0)\n"
             "msec            :     0x7FFF(32767)\n"
             "rsv             :       0x00(0)\n"
             "npoint          :       0x00(0)\n"
             "flag            : 0x00000000(0)\n"
             "master_stn      :     0x0000(0)\n"
             "source_stn      :     0x0000(0)\n"),
        make("V_VTIME_signed_8000", fPrint_V_VTIME,
             with<V_VTIME>([](V_VTIME &r) { r.msec = static_cast<int16_t>(0x8000); }),
             "sec             : 0x00000000(0)\n"
             "msec            :     0xFFFF8000(-32768)\n"
             "rsv             :       0x00(0)\n"
             "npoint          :       0x00(0)\n"
             "flag            : 0x00000000(0)\n"
             "master_stn      :     0x0000(0)\n"
             "source_stn      :     0x0000(0)\n"),
        make("V_VTC_zero", fPrint_V_VTC, V_VTC{},
             "flag            : 0x00000000(0)\n"
             "dummy           : 0x00000000(0)\n"),
        make("V_VTC_all_FF", fPrint_V_VTC, filled<V_VTC>(0xFF),
             "flag            : 0xFFFFFFFF(-1)\n"
             "dummy           : 0xFFFFFFFF(-1)\n"),
        make("V_VTC_byte_ramp", fPrint_V_VTC, ramp<V_VTC>(),
             "flag            : 0x03020100(50462976)\n"
             "dummy           : 0x07060504(117835012)\n"),
        make("V_VTC_top_bit_words", fPrint_V_VTC, with<V_VTC>([](V_VTC &r) {
                 // Only the top bit is set, the lowest 32-bit value. V_VTC prints its decimals as
                 // signed, so the row expects -2147483648. The cast is needed because 0x80000000u
                 // does not fit in int32_t.
                 r.flag = static_cast<int32_t>(0x80000000u);
                 // All bits set gives -1 in signed decimal. It differs from the value in flag, so
                 // the two rows cannot be exchanged unnoticed.
                 r.dummy = static_cast<int32_t>(0xFFFFFFFFu);
             }),
             "flag            : 0x80000000(-2147483648)\n"
             "dummy           : 0xFFFFFFFF(-1)\n"),
        make("V_VTCREG_zero", fPrint_V_VTCREG, V_VTCREG{},
             "flag            : 0x00000000(0)\n"
             "dummy           : 0x00000000(0)\n"),
        make("V_VTCREG_all_FF", fPrint_V_VTCREG, filled<V_VTCREG>(0xFF),
             "flag            : 0xFFFFFFFF(4294967295)\n"
             "dummy           : 0xFFFFFFFF(4294967295)\n"),
        make("V_VTCREG_byte_ramp", fPrint_V_VTCREG, ramp<V_VTCREG>(),
             "flag            : 0x03020100(50462976)\n"
             "dummy           : 0x07060504(117835012)\n"),
        make("V_VTCREG_top_bit_words", fPrint_V_VTCREG, with<V_VTCREG>([](V_VTCREG &r) {
                 // The same bits as in the V_VTC row above, but this printer's decimals are
                 // unsigned: 2147483648 here against -2147483648 there. The pair of rows pins down
                 // the one visible difference between the two printers, whose labels are
                 // identical.
                 r.flag = 0x80000000;
                 // Expected as 4294967295, where V_VTC shows -1 for the same bits.
                 r.dummy = 0xFFFFFFFF;
             }),
             "flag            : 0x80000000(2147483648)\n"
             "dummy           : 0xFFFFFFFF(4294967295)\n"),
        make("VTIMER_zero", fPrint_VTIMER, VTIMER{},
             "t_ack           :     0x0000(0)\n"
             "t_rsp           :     0x0000(0)\n"),
        make("VTIMER_all_FF", fPrint_VTIMER, filled<VTIMER>(0xFF),
             "t_ack           :     0xFFFFFFFF(-1)\n"
             "t_rsp           :     0xFFFFFFFF(-1)\n"),
        make("VTIMER_byte_ramp", fPrint_VTIMER, ramp<VTIMER>(),
             "t_ack           :     0x0100(256)\n"
             "t_rsp           :     0x0302(770)\n"),
        make("VTIMER_signed_7FFF", fPrint_VTIMER, with<VTIMER>([](VTIMER &r) {
                 // 0x7FFF is the largest signed 16-bit value. Widening it to 32 bits adds only
                 // zero bits, so the hex part keeps its four digits and the decimal is 32767.
                 r.t_ack = 0x7FFF;
                 r.t_rsp = 0x7FFF;
             }),
             "t_ack           :     0x7FFF(32767)\n"
             "t_rsp           :     0x7FFF(32767)\n"),
        make("VTIMER_signed_8000", fPrint_VTIMER, with<VTIMER>([](VTIMER &r) {
                 // 0x8000 is the smallest signed 16-bit value, -32768. Widening copies the sign
                 // bit upwards, so the value prints as 0xFFFF8000 and the hex part grows from four
                 // digits to eight. The padding before 0x stays the same, which makes the line
                 // longer than in the zero row.
                 r.t_ack = static_cast<int16_t>(0x8000);
                 r.t_rsp = static_cast<int16_t>(0x8000);
             }),
             "t_ack           :     0xFFFF8000(-32768)\n"
             "t_rsp           :     0xFFFF8000(-32768)\n"),
        make("V_DEFRSC_zero", fPrint_V_DEFRSC, V_DEFRSC{}, "bno             : 0x00000000(0)\n"),
        make("V_DEFRSC_all_FF", fPrint_V_DEFRSC, filled<V_DEFRSC>(0xFF),
             "bno             : 0xFFFFFFFF(-1)\n"),
        make("V_DEFRSC_byte_ramp", fPrint_V_DEFRSC, ramp<V_DEFRSC>(),
             "bno             : 0x03020100(50462976)\n"),
        make("V_DEFSC_zero", fPrint_V_DEFSC, V_DEFSC{},
             "bno             : 0x00000000(0)\n"
             "time            : 0x00000000(0)\n"),
        make("V_DEFSC_all_FF", fPrint_V_DEFSC, filled<V_DEFSC>(0xFF),
             "bno             : 0xFFFFFFFF(-1)\n"
             "time            : 0xFFFFFFFF(-1)\n"),
        make("V_DEFSC_byte_ramp", fPrint_V_DEFSC, ramp<V_DEFSC>(),
             "bno             : 0x03020100(50462976)\n"
             "time            : 0x07060504(117835012)\n"),
        make("V_RDRSC_zero", fPrint_V_RDRSC, V_RDRSC{},
             "stn             : 0x00000000(0)\n"
             "bno             : 0x00000000(0)\n"
             "offset          : 0x00000000(0)\n"
             "size            : 0x00000000(0)\n"
             "rsize           : 0x00000000(0)\n"
             "rsec            : 0x00000000(0)\n"
             "rms             :     0x0000(0)\n"
             "rsv             :     0x0000(0)\n"),
        make("V_RDRSC_all_FF", fPrint_V_RDRSC, filled<V_RDRSC>(0xFF),
             "stn             : 0xFFFFFFFF(-1)\n"
             "bno             : 0xFFFFFFFF(-1)\n"
             "offset          : 0xFFFFFFFF(-1)\n"
             "size            : 0xFFFFFFFF(-1)\n"
             "rsize           : 0xFFFFFFFF(-1)\n"
             "rsec            : 0xFFFFFFFF(-1)\n"
             "rms             :     0xFFFFFFFF(-1)\n"
             "rsv             :     0xFFFFFFFF(-1)\n"),
        make("V_RDRSC_byte_ramp", fPrint_V_RDRSC, ramp<V_RDRSC>(),
             "stn             : 0x03020100(50462976)\n"
             "bno             : 0x07060504(117835012)\n"
             "offset          : 0x0B0A0908(185207048)\n"
             "size            : 0x00000D0C(3340)\n"
             "rsize           : 0x00000F0E(3854)\n"
             "rsec            : 0x13121110(319951120)\n"
             "rms             :     0x1514(5396)\n"
             "rsv             :     0x1716(5910)\n"),
        make("V_RDRSC_signed_7FFF", fPrint_V_RDRSC, with<V_RDRSC>([](V_RDRSC &r) {
                 // size and rsize are 16-bit fields printed in the eight-digit column, so the
                 // value is filled up with zeros to 0x00007FFF. The byte ramp shows the same
                 // thing: size covers bytes 12 and 13 only and prints 0x00000D0C, with bytes 14
                 // and 15 going to rsize.
                 r.size = 0x7FFF;
                 r.rsize = 0x7FFF;
                 // rms and rsv are also 16 bits wide but use the four-digit column, so the same
                 // value appears as 0x7FFF after wider padding.
                 r.rms = 0x7FFF;
                 r.rsv = 0x7FFF;
             }),
             "stn             : 0x00000000(0)\n"
             "bno             : 0x00000000(0)\n"
             "offset          : 0x00000000(0)\n"
             "size            : 0x00007FFF(32767)\n"
             "rsize           : 0x00007FFF(32767)\n"
             "rsec            : 0x00000000(0)\n"
             "rms             :     0x7FFF(32767)\n"
             "rsv             :     0x7FFF(32767)\n"),
        make("V_RDRSC_signed_8000", fPrint_V_RDRSC, with<V_RDRSC>([](V_RDRSC &r) {
                 // In the eight-digit column the widened value 0xFFFF8000 fills the width exactly,
                 // so these two lines keep their length.
                 r.size = static_cast<int16_t>(0x8000);
                 r.rsize = static_cast<int16_t>(0x8000);
                 // In the four-digit column the same value overruns the width by four digits, as
                 // it does for VTIMER. Together the four fields cover both column styles for a
                 // negative value.
                 r.rms = static_cast<int16_t>(0x8000);
                 r.rsv = static_cast<int16_t>(0x8000);
             }),
             "stn             : 0x00000000(0)\n"
             "bno             : 0x00000000(0)\n"
             "offset          : 0x00000000(0)\n"
             "size            : 0xFFFF8000(-32768)\n"
             "rsize           : 0xFFFF8000(-32768)\n"
             "rsec            : 0x00000000(0)\n"
             "rms             :     0xFFFF8000(-32768)\n"
             "rsv             :     0xFFFF8000(-32768)\n"),
        make("V_WRTSC_zero", fPrint_V_WRTSC, V_WRTSC{},
             "bno             : 0x00000000(0)\n"
             "offset          : 0x00000000(0)\n"
             "wsize           : 0x00000000(0)\n"
             "size            : 0x00000000(0)\n"),
        make("V_WRTSC_all_FF", fPrint_V_WRTSC, filled<V_WRTSC>(0xFF),
             "bno             : 0xFFFFFFFF(-1)\n"
             "offset          : 0xFFFFFFFF(-1)\n"
             "wsize           : 0xFFFFFFFF(-1)\n"
             "size            : 0xFFFFFFFF(-1)\n"),
        make("V_WRTSC_byte_ramp", fPrint_V_WRTSC, ramp<V_WRTSC>(),
             "bno             : 0x03020100(50462976)\n"
             "offset          : 0x07060504(117835012)\n"
             "wsize           : 0x0B0A0908(185207048)\n"
             "size            : 0x0F0E0D0C(252579084)\n"),
        make("V_IOR_zero", fPrint_V_IOR, V_IOR{},
             "ioaddr          :     0x0000(0)\n"
             "size            :     0x0000(0)\n"),
        make("V_IOR_all_FF", fPrint_V_IOR, filled<V_IOR>(0xFF),
             "ioaddr          :     0xFFFF(65535)\n"
             "size            :     0xFFFFFFFF(4294967295)\n"),
        make("V_IOR_byte_ramp", fPrint_V_IOR, ramp<V_IOR>(),
             "ioaddr          :     0x0100(256)\n"
             "size            :     0x0302(770)\n"),
        make("V_IOR_signed_7FFF", fPrint_V_IOR, with<V_IOR>([](V_IOR &r) { r.size = 0x7FFF; }),
             "ioaddr          :     0x0000(0)\n"
             "size            :     0x7FFF(32767)\n"),
        make("V_IOR_signed_8000", fPrint_V_IOR,
             with<V_IOR>([](V_IOR &r) { r.size = static_cast<int16_t>(0x8000); }),
             "ioaddr          :     0x0000(0)\n"
             "size            :     0xFFFF8000(4294934528)\n"),
        make("V_DEBUG_zero", fPrint_V_DEBUG, V_DEBUG{},
             "apcmd           :     0x0000(0)\n"
             "stn             :     0x0000(0)\n"),
        make("V_DEBUG_all_FF", fPrint_V_DEBUG, filled<V_DEBUG>(0xFF),
             "apcmd           :     0xFFFF(65535)\n"
             "stn             :     0xFFFF(65535)\n"),
        make("V_DEBUG_byte_ramp", fPrint_V_DEBUG, ramp<V_DEBUG>(),
             "apcmd           :     0x0100(256)\n"
             "stn             :     0x0302(770)\n"),
    };
    // The reference stays valid because the table is static. ValuesIn copies the rows from it when
    // the suite is registered.
    return all;
}

// Holds no state of its own; it only gives the test body access to one Case through GetParam.
class RecordLines : public ::testing::TestWithParam<Case> {};

// Runs once for each row of cases(), so a wrong line is reported under the name of its record and
// fill, and the remaining rows still run.
TEST_P(RecordLines, PrintsExactBytes)
{
    // Compares strings with their lengths, so a missing line end, an extra blank or additional
    // output after the last field fails the row too.
    EXPECT_EQ(GetParam().print(), GetParam().expected);
}

// Full names come out as Records/RecordLines.PrintsExactBytes/V_ERR_zero, which is the form to use
// in a test filter. The prefix Records is shared with the NullGuard suite below; the names stay
// distinct because the suite part differs.
INSTANTIATE_TEST_SUITE_P(Records, RecordLines, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return info.param.name; });

// Every record printer, called through its export with an untyped record.
using qaxtest::ExportedPrinter;

// The parameter is an entry of the export table with a name and a print function, so a single body
// can serve printers of different record types.
class NullGuard : public ::testing::TestWithParam<ExportedPrinter> {};

// Neither the stream nor standard output (where the TDR grid goes) receives
// anything when the stream or the record is null.
TEST_P(NullGuard, NullStreamOrRecordWritesNothing)
{
    // Takes an untyped record pointer, which allows the same buffer to be passed whatever record
    // the printer belongs to.
    const auto print = GetParam().print;
    // One zeroed buffer stands for the record of whichever printer is under test. It has the size
    // of V_SINF, so it must not be smaller than a record type added to the table later. A plain
    // char array has an alignment of 1; alignas(8) gives it one that suits records with wider
    // fields.
    alignas(8) const unsigned char record[sizeof(V_SINF)] = {};
    // Declared outside the lambdas because capture_stdout returns only what went to standard
    // output; the text of the inner capture leaves through this variable.
    std::string file;
    // First half: a valid record and a null stream. The inner capture's stream is left unnamed
    // because the printer gets nullptr in its place, and the outer capture sees whatever reaches
    // standard output.
    EXPECT_EQ(qaxtest::capture_stdout(
                  [&] { file = qaxtest::capture([&](FILE *) { print(nullptr, record); }); }),
              "");
    EXPECT_EQ(file, "");
    // Second half: a valid stream and a null record. Here the printer receives the captured stream
    // itself, so both places it could write to are watched, and file is overwritten with the new
    // result.
    EXPECT_EQ(qaxtest::capture_stdout(
                  [&] { file = qaxtest::capture([&](FILE *out) { print(out, nullptr); }); }),
              "");
    // Would hold any heading or partial line printed before the record was checked.
    EXPECT_EQ(file, "");
}

// Takes its rows from the shared export table, so a printer added there gets this test without a
// change here. The explicit std::string matters because GoogleTest expects the name function to
// return that type.
INSTANTIATE_TEST_SUITE_P(Records, NullGuard, ::testing::ValuesIn(qaxtest::kExportedPrinters),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
