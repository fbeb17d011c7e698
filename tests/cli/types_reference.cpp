// The record structs' layouts as the compiler lays them out from QaxDbg.h,
// member by member, to compare qaxdbg types --format json with:
//   TYPE size N
//   TYPE MEMBER OFFSET WIDTH SIGNED COUNT   (WIDTH: bytes of one element)
//   V_READ carries TYPE at OFFSET for DATA_TYPE...
//   QAX_V_TDR cell N line L entry[I] at OFFSET
#include "QaxDbg.h"

#include <cstddef>
#include <cstdio>
#include <type_traits>

namespace {

// Prints one TYPE MEMBER line. Member cannot be deduced from the arguments, so the caller names
// it. WIDTH is taken after every array dimension is stripped, while COUNT is the first dimension
// alone, so WIDTH times COUNT is the member's whole size for scalars and one-dimensional arrays.
template <typename Member> void member(const char *type, const char *name, std::size_t offset)
{
    using Element = std::remove_all_extents_t<Member>;
    // A member that is no array counts as one element, so a reader of the output needs no separate
    // case for it.
    const std::size_t count = std::is_array_v<Member> ? std::extent_v<Member> : 1;
    // is_signed_v holds for signed arithmetic types only: a member that is itself a struct prints
    // 0 here, with its whole size as WIDTH.
    std::printf("%s %s %zu %zu %d %zu\n", type, name, offset, sizeof(Element),
                std::is_signed_v<Element> ? 1 : 0, count);
}

} // namespace

// #T prints the name just as it is written in the call, so the first word of the line is the
// spelling used below.
#define SIZE(T) std::printf("%s size %zu\n", #T, sizeof(T))
// decltype(T::m) keeps a member's array extents and needs no object, which is what lets member()
// tell an array from a scalar. The macro expands to a plain expression without a semicolon, so
// calls can be joined with the comma operator, which runs them left to right: the lines come out
// in the order written.
#define M(T, m) member<decltype(T::m)>(#T, #m, offsetof(T, m))

// Each record prints its size line first, then its members. The lists are kept by hand: a member
// added to a struct in the header appears here only when an M call is added for it, as only the
// size line changes by itself.
int main()
{
    SIZE(V_FRAME);
    M(V_FRAME, request_id), M(V_FRAME, hoc_hec), M(V_FRAME, a_timer), M(V_FRAME, dummy);
    M(V_FRAME, dest_stn), M(V_FRAME, src_stn), M(V_FRAME, length), M(V_FRAME, control_flag);
    M(V_FRAME, header_check_sum), M(V_FRAME, data_check_sum), M(V_FRAME, frame_type);
    M(V_FRAME, status), M(V_FRAME, echo), M(V_FRAME, ap_command), M(V_FRAME, data_word_length);
    SIZE(V_ERR);
    M(V_ERR, error_stn), M(V_ERR, error_code), M(V_ERR, fatal), M(V_ERR, flag), M(V_ERR, dummy1);
    M(V_ERR, rqid);
    SIZE(V_STATUS);
    M(V_STATUS, src_stn), M(V_STATUS, b_sts), M(V_STATUS, v_sts), M(V_STATUS, t_sts);
    M(V_STATUS, dummy), M(V_STATUS, master), M(V_STATUS, cpu_sts1), M(V_STATUS, cpu_sts2);
    M(V_STATUS, vhf_sts1), M(V_STATUS, vhf_sts2), M(V_STATUS, rsv_sts1), M(V_STATUS, rsv_sts2);
    M(V_STATUS, brc_sts1), M(V_STATUS, brc_sts2);
    SIZE(V_TIME);
    M(V_TIME, sec), M(V_TIME, msec), M(V_TIME, master_stn);
    SIZE(V_VTIME);
    M(V_VTIME, sec), M(V_VTIME, msec), M(V_VTIME, rsv), M(V_VTIME, npoint), M(V_VTIME, flag);
    M(V_VTIME, master_stn), M(V_VTIME, source_stn);
    SIZE(V_VTC);
    M(V_VTC, flag), M(V_VTC, dummy);
    SIZE(V_VTCREG);
    M(V_VTCREG, flag), M(V_VTCREG, dummy);
    SIZE(V_READ);
    M(V_READ, data_type), M(V_READ, reserved);
    // Where the record inside a V_READ begins. The four lines below share this one offset, because
    // the data type selects what the bytes are and not where they lie. The type numbers are
    // written out by hand, and 1 and 2 both select a V_FRAME.
    const std::size_t carried = offsetof(V_READ, read_data);
    std::printf("V_READ carries V_FRAME at %zu for 1 2\n", carried);
    std::printf("V_READ carries V_ERR at %zu for 3\n", carried);
    std::printf("V_READ carries V_STATUS at %zu for 4\n", carried);
    std::printf("V_READ carries V_VTC at %zu for 7\n", carried);
    SIZE(V_SINF);
    M(V_SINF, flag), M(V_SINF, v_mode), M(V_SINF, t_helthy), M(V_SINF, r_send);
    M(V_SINF, r_busy), M(V_SINF, d_token), M(V_SINF, th_tkn), M(V_SINF, tw_tknb);
    M(V_SINF, tw_tkn), M(V_SINF, t_resp), M(V_SINF, t_madr), M(V_SINF, t_rcv), M(V_SINF, t_sts);
    M(V_SINF, t_sts_array), M(V_SINF, r_scan0), M(V_SINF, r_scan1), M(V_SINF, r_scanbuf0);
    M(V_SINF, r_scanbuf1), M(V_SINF, r_domain), M(V_SINF, rsv1), M(V_SINF, n_point);
    M(V_SINF, t_myrsp), M(V_SINF, vtimer), M(V_SINF, n_sndbuf), M(V_SINF, s_sndbuf);
    M(V_SINF, n_rcvbuf), M(V_SINF, s_rcvbuf), M(V_SINF, t_inval), M(V_SINF, sif_flag);
    SIZE(VTIMER);
    M(VTIMER, t_ack), M(VTIMER, t_rsp);
    SIZE(V_LOG);
    M(V_LOG, sacked), M(V_LOG, racked), M(V_LOG, sackls), M(V_LOG, rackls), M(V_LOG, sbc);
    M(V_LOG, rbc), M(V_LOG, sscan), M(V_LOG, rscan), M(V_LOG, stime), M(V_LOG, rtime);
    M(V_LOG, shealthy), M(V_LOG, rhealthy), M(V_LOG, rtkn), M(V_LOG, rhap), M(V_LOG, rsacked);
    M(V_LOG, rracked), M(V_LOG, rntkn), M(V_LOG, rdtkn), M(V_LOG, sbusy), M(V_LOG, rbusy);
    M(V_LOG, sbfail), M(V_LOG, rbfail), M(V_LOG, tovr), M(V_LOG, scol), M(V_LOG, snocr);
    M(V_LOG, scroff), M(V_LOG, sleng), M(V_LOG, sunder), M(V_LOG, rsum), M(V_LOG, rform);
    M(V_LOG, rcrc), M(V_LOG, rleng), M(V_LOG, rover), M(V_LOG, breqout), M(V_LOG, berrout);
    M(V_LOG, parity), M(V_LOG, markerr), M(V_LOG, sparity), M(V_LOG, dparity), M(V_LOG, aluerr);
    M(V_LOG, dmaout), M(V_LOG, dmaretry), M(V_LOG, swtout), M(V_LOG, chksum), M(V_LOG, rovr);
    M(V_LOG, comerr), M(V_LOG, stschg);
    SIZE(V_DEFRSC);
    M(V_DEFRSC, bno);
    SIZE(V_DEFSC);
    M(V_DEFSC, bno), M(V_DEFSC, time);
    SIZE(V_RDRSC);
    M(V_RDRSC, stn), M(V_RDRSC, bno), M(V_RDRSC, offset), M(V_RDRSC, size), M(V_RDRSC, rsize);
    M(V_RDRSC, rsec), M(V_RDRSC, rms), M(V_RDRSC, rsv);
    SIZE(V_WRTSC);
    M(V_WRTSC, bno), M(V_WRTSC, offset), M(V_WRTSC, wsize), M(V_WRTSC, size);
    SIZE(V_IOR);
    M(V_IOR, ioaddr), M(V_IOR, size);
    SIZE(V_DEBUG);
    M(V_DEBUG, apcmd), M(V_DEBUG, stn);
    SIZE(QAX_V_TDR);
    // One line for the array as a whole; the loop below adds a line for each element.
    M(QAX_V_TDR, entry);
    // The grid: entry I (from 0) is cell I + 1, on line I mod 16 (from 1).
    for (std::size_t i = 0; i < 64; ++i) {
        std::printf("QAX_V_TDR cell %zu line %zu entry[%zu] at %zu\n", i + 1, i % 16 + 1, i,
                    offsetof(QAX_V_TDR, entry) + i * sizeof(QAX_V_TDR::entry[0]));
    }
    return 0;
}
