/*
 * QaxDbg.h - diagnostic printing for control-network software.
 *
 * Interface records of the station's network interface, printed field by
 * field in hexadecimal and decimal; the read-data envelope; a paged hex dump;
 * calendar times; registry keys and values; COM authentication settings.
 *
 * Plain C (C11 and C++), cdecl, no state, no allocation. Every record is a
 * little-endian structure with exact-width members whose offsets are checked
 * at the end of this header.
 */
#ifndef QAXDBG_H
#define QAXDBG_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
#else
#include "QaxTypes.h"
#endif

#if defined(_WIN32)
#if defined(QAXDBG_BUILDING)
#define QAXDBG_API __declspec(dllexport)
#elif defined(QAXDBG_STATIC)
#define QAXDBG_API
#else
#define QAXDBG_API __declspec(dllimport)
#endif
#define QAXDBG_CALL __cdecl
#else
#define QAXDBG_API __attribute__((visibility("default")))
#define QAXDBG_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Interface records                                                   */
/* ------------------------------------------------------------------ */

/* Frame header, 32 bytes. */
typedef struct V_FRAME {
    int32_t request_id;
    uint16_t hoc_hec;
    uint16_t a_timer;
    int32_t dummy;
    uint16_t dest_stn; /* high byte: D, low byte: S */
    uint16_t src_stn;
    uint16_t length;
    uint16_t control_flag;
    uint16_t header_check_sum;
    uint16_t data_check_sum;
    uint8_t frame_type;
    uint8_t status;
    uint16_t echo;
    uint16_t ap_command;
    uint16_t data_word_length;
} V_FRAME;

/* Communication error notice, 16 bytes. */
typedef struct V_ERR {
    uint16_t error_stn;
    uint16_t error_code;
    int32_t fatal;
    uint16_t flag;
    uint16_t dummy1;
    int32_t rqid;
} V_ERR;

/* Bus and station status change notice, 40 bytes. */
typedef struct V_STATUS {
    uint16_t src_stn;
    uint8_t b_sts;
    uint8_t v_sts;
    uint8_t t_sts;
    uint8_t dummy;
    uint16_t master;
    int32_t cpu_sts1;
    int32_t cpu_sts2;
    int32_t vhf_sts1;
    int32_t vhf_sts2;
    int32_t rsv_sts1;
    int32_t rsv_sts2;
    int32_t brc_sts1;
    int32_t brc_sts2;
} V_STATUS;

/* Network time, 8 bytes. */
typedef struct V_TIME {
    uint32_t sec;
    int16_t msec;
    uint16_t master_stn;
} V_TIME;

/* Network time with flags and stations, 16 bytes. */
typedef struct V_VTIME {
    uint32_t sec;
    int16_t msec;
    uint8_t rsv;
    uint8_t npoint;
    uint32_t flag;
    uint16_t master_stn;
    uint16_t source_stn;
} V_VTIME;

/* Network time change notice, 8 bytes (signed decimals). */
typedef struct V_VTC {
    int32_t flag;
    int32_t dummy;
} V_VTC;

/* Time change register, 8 bytes (unsigned decimals). */
typedef struct V_VTCREG {
    uint32_t flag;
    uint32_t dummy;
} V_VTCREG;

/* Read-data envelope, 48 bytes: a head, then the carried record in place. */
typedef struct V_READ {
    int32_t data_type; /* 1, 2: V_FRAME; 3: V_ERR; 4: V_STATUS; 7: V_VTC */
    int32_t reserved;
    union {
        V_FRAME frame;
        V_ERR err;
        V_STATUS status;
        V_VTC vtc;
        uint8_t bytes[40];
    } read_data;
} V_READ;

/* One timer pair, 4 bytes. */
typedef struct VTIMER {
    int16_t t_ack;
    int16_t t_rsp;
} VTIMER;

/* Station information block, 592 bytes. */
typedef struct V_SINF {
    uint32_t flag;
    int16_t v_mode;
    int16_t t_helthy;
    int16_t r_send;
    int16_t r_busy;
    int16_t d_token;
    int16_t th_tkn;
    int16_t tw_tknb;
    int16_t tw_tkn;
    int16_t t_resp;
    int16_t t_madr;
    int16_t t_rcv;
    int16_t t_sts;
    int16_t t_sts_array[2];
    uint32_t r_scan0[2];
    uint32_t r_scan1[2];
    int16_t r_scanbuf0[64];
    int16_t r_scanbuf1[64];
    uint32_t r_domain[2];
    int32_t rsv1;
    int16_t n_point;
    int16_t t_myrsp;
    VTIMER vtimer[64];
    int16_t n_sndbuf[2];
    int16_t s_sndbuf[2];
    int16_t n_rcvbuf;
    int16_t s_rcvbuf;
    int16_t t_inval;
    uint16_t sif_flag;
} V_SINF;

/* Log block of 47 counters, 188 bytes. */
typedef struct V_LOG {
    uint32_t sacked, racked, sackls, rackls, sbc, rbc, sscan, rscan;
    uint32_t stime, rtime, shealthy, rhealthy, rtkn, rhap, rsacked, rracked;
    uint32_t rntkn, rdtkn, sbusy, rbusy, sbfail, rbfail, tovr, scol;
    uint32_t snocr, scroff, sleng, sunder, rsum, rform, rcrc, rleng;
    uint32_t rover, breqout, berrout, parity, markerr, sparity, dparity, aluerr;
    uint32_t dmaout, dmaretry, swtout, chksum, rovr, comerr, stschg;
} V_LOG;

/* Small records. */
typedef struct V_DEFRSC {
    int32_t bno;
} V_DEFRSC;

typedef struct V_DEFSC {
    int32_t bno;
    int32_t time;
} V_DEFSC;

typedef struct V_RDRSC {
    int32_t stn;
    int32_t bno;
    int32_t offset;
    int16_t size;
    int16_t rsize;
    int32_t rsec;
    int16_t rms;
    int16_t rsv;
} V_RDRSC;

typedef struct V_WRTSC {
    int32_t bno;
    int32_t offset;
    int32_t wsize;
    int32_t size;
} V_WRTSC;

typedef struct V_IOR {
    uint16_t ioaddr;
    int16_t size;
} V_IOR;

typedef struct V_DEBUG {
    uint16_t apcmd;
    uint16_t stn;
} V_DEBUG;

/* TDR grid of 64 entries, 128 bytes. */
typedef struct QAX_V_TDR {
    uint16_t entry[64];
} QAX_V_TDR;

/* ------------------------------------------------------------------ */
/* Registry callbacks                                                  */
/* ------------------------------------------------------------------ */

/* Called once per subkey; return non-zero to go on, zero to stop. What the
 * callback stores last in *result_slot is what ForEachKey returns. */
typedef int32_t(QAXDBG_CALL *QAX_KEY_CALLBACK)(HKEY walked_key, const char *entry_name,
                                               int32_t *result_slot);

/* Called once per value with the value's bytes (no type, no length). */
typedef int32_t(QAXDBG_CALL *QAX_VALUE_CALLBACK)(HKEY walked_key, const char *key_path,
                                                 const char *entry_name, BYTE *value_data,
                                                 int32_t *result_slot);

/* ------------------------------------------------------------------ */
/* Exports (ordinals in src/exports.txt)                               */
/* ------------------------------------------------------------------ */

/* Registry helpers. They open key_path under base_key for reading and close
 * it before they return. */
QAXDBG_API int32_t QAXDBG_CALL ForEachKey(HKEY base_key, const char *key_path,
                                          QAX_KEY_CALLBACK callback);
QAXDBG_API int32_t QAXDBG_CALL ForEachValue(HKEY base_key, const char *key_path,
                                            QAX_VALUE_CALLBACK callback);
/* data_out, when not null, must hold 4096 bytes. Returns 0 when the key
 * cannot be opened, otherwise 1. */
QAXDBG_API int32_t QAXDBG_CALL GetValueData(HKEY base_key, const char *key_path,
                                            const char *entry_name, DWORD *type_out, BYTE *data_out,
                                            DWORD *length_out);
/* Writes "\tNAME = DATA\n" to standard output; 0 when the key cannot be
 * opened, otherwise 1. */
QAXDBG_API int32_t QAXDBG_CALL PrintValue(HKEY base_key, const char *key_path,
                                          const char *entry_name);

/* Calendar time: "2024/03/15 Fri 09:07:05", "2024/03/15 Fri",
 * "09:07:05.042", no line end. They return the result of their write. */
QAXDBG_API int QAXDBG_CALL PrintLocalSystemTime(FILE *stream);
QAXDBG_API int QAXDBG_CALL PrintSystemTime(FILE *stream, const SYSTEMTIME *system_time);
QAXDBG_API int QAXDBG_CALL PrintSystemTime_Date(FILE *stream, const SYSTEMTIME *system_time);
QAXDBG_API int QAXDBG_CALL PrintSystemTime_Time(FILE *stream, const SYSTEMTIME *system_time);

/* Hex and character dump, 16 bytes a line, the first shown at display_address.
 * Nothing is written when stream or bytes is null or length <= 0. With paging
 * non-zero and stream being stdout itself, it prompts for a key after lines
 * 16, 32, 48, ...: "q" or "Q" ends the dump, any other key goes on. */
QAXDBG_API void QAXDBG_CALL fDumpData(FILE *stream, const void *bytes, uint32_t display_address,
                                      int32_t length, int32_t paging);

/* COM authentication information, seven lines. */
QAXDBG_API void QAXDBG_CALL fPrint_COAUTHINFO(FILE *stream, const COAUTHINFO *record);

/* Record printers: nothing is written when stream or record is null.
 * fPrint_QAX_V_TDR writes to standard output; its stream is only tested. */
QAXDBG_API void QAXDBG_CALL fPrint_QAX_V_TDR(FILE *stream, const QAX_V_TDR *record);
QAXDBG_API void QAXDBG_CALL fPrint_VTIMER(FILE *stream, const VTIMER *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_DEBUG(FILE *stream, const V_DEBUG *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_DEFRSC(FILE *stream, const V_DEFRSC *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_DEFSC(FILE *stream, const V_DEFSC *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_ERR(FILE *stream, const V_ERR *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_FRAME(FILE *stream, const V_FRAME *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_IOR(FILE *stream, const V_IOR *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_LOG(FILE *stream, const V_LOG *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_RDRSC(FILE *stream, const V_RDRSC *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_READ(FILE *stream, const V_READ *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_SINF(FILE *stream, const V_SINF *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_STATUS(FILE *stream, const V_STATUS *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_TIME(FILE *stream, const V_TIME *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_VTC(FILE *stream, const V_VTC *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_VTCREG(FILE *stream, const V_VTCREG *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_VTIME(FILE *stream, const V_VTIME *record);
QAXDBG_API void QAXDBG_CALL fPrint_V_WRTSC(FILE *stream, const V_WRTSC *record);

#ifdef __cplusplus
}
#endif

/* ------------------------------------------------------------------ */
/* Layouts, checked once                                               */
/* ------------------------------------------------------------------ */
#ifdef __cplusplus
#define QAXDBG_ASSERT(cond, what) static_assert(cond, what)
#else
#define QAXDBG_ASSERT(cond, what) _Static_assert(cond, what)
#endif
#define QAXDBG_AT(type, member, offset)                                                            \
    QAXDBG_ASSERT(offsetof(type, member) == (offset), #type "." #member " at " #offset)
#define QAXDBG_SIZE(type, size) QAXDBG_ASSERT(sizeof(type) == (size), #type " is " #size " bytes")

QAXDBG_SIZE(V_FRAME, 32);
QAXDBG_AT(V_FRAME, request_id, 0);
QAXDBG_AT(V_FRAME, hoc_hec, 4);
QAXDBG_AT(V_FRAME, a_timer, 6);
QAXDBG_AT(V_FRAME, dummy, 8);
QAXDBG_AT(V_FRAME, dest_stn, 12);
QAXDBG_AT(V_FRAME, src_stn, 14);
QAXDBG_AT(V_FRAME, length, 16);
QAXDBG_AT(V_FRAME, control_flag, 18);
QAXDBG_AT(V_FRAME, header_check_sum, 20);
QAXDBG_AT(V_FRAME, data_check_sum, 22);
QAXDBG_AT(V_FRAME, frame_type, 24);
QAXDBG_AT(V_FRAME, status, 25);
QAXDBG_AT(V_FRAME, echo, 26);
QAXDBG_AT(V_FRAME, ap_command, 28);
QAXDBG_AT(V_FRAME, data_word_length, 30);

QAXDBG_SIZE(V_ERR, 16);
QAXDBG_AT(V_ERR, error_stn, 0);
QAXDBG_AT(V_ERR, error_code, 2);
QAXDBG_AT(V_ERR, fatal, 4);
QAXDBG_AT(V_ERR, flag, 8);
QAXDBG_AT(V_ERR, dummy1, 10);
QAXDBG_AT(V_ERR, rqid, 12);

QAXDBG_SIZE(V_STATUS, 40);
QAXDBG_AT(V_STATUS, src_stn, 0);
QAXDBG_AT(V_STATUS, b_sts, 2);
QAXDBG_AT(V_STATUS, v_sts, 3);
QAXDBG_AT(V_STATUS, t_sts, 4);
QAXDBG_AT(V_STATUS, dummy, 5);
QAXDBG_AT(V_STATUS, master, 6);
QAXDBG_AT(V_STATUS, cpu_sts1, 8);
QAXDBG_AT(V_STATUS, cpu_sts2, 12);
QAXDBG_AT(V_STATUS, vhf_sts1, 16);
QAXDBG_AT(V_STATUS, vhf_sts2, 20);
QAXDBG_AT(V_STATUS, rsv_sts1, 24);
QAXDBG_AT(V_STATUS, rsv_sts2, 28);
QAXDBG_AT(V_STATUS, brc_sts1, 32);
QAXDBG_AT(V_STATUS, brc_sts2, 36);

QAXDBG_SIZE(V_TIME, 8);
QAXDBG_AT(V_TIME, sec, 0);
QAXDBG_AT(V_TIME, msec, 4);
QAXDBG_AT(V_TIME, master_stn, 6);

QAXDBG_SIZE(V_VTIME, 16);
QAXDBG_AT(V_VTIME, sec, 0);
QAXDBG_AT(V_VTIME, msec, 4);
QAXDBG_AT(V_VTIME, rsv, 6);
QAXDBG_AT(V_VTIME, npoint, 7);
QAXDBG_AT(V_VTIME, flag, 8);
QAXDBG_AT(V_VTIME, master_stn, 12);
QAXDBG_AT(V_VTIME, source_stn, 14);

QAXDBG_SIZE(V_VTC, 8);
QAXDBG_AT(V_VTC, flag, 0);
QAXDBG_AT(V_VTC, dummy, 4);
QAXDBG_SIZE(V_VTCREG, 8);
QAXDBG_AT(V_VTCREG, flag, 0);
QAXDBG_AT(V_VTCREG, dummy, 4);

QAXDBG_SIZE(V_READ, 48);
QAXDBG_AT(V_READ, data_type, 0);
QAXDBG_AT(V_READ, reserved, 4);
QAXDBG_AT(V_READ, read_data, 8);

QAXDBG_SIZE(VTIMER, 4);
QAXDBG_AT(VTIMER, t_ack, 0);
QAXDBG_AT(VTIMER, t_rsp, 2);

QAXDBG_SIZE(V_SINF, 592);
QAXDBG_AT(V_SINF, flag, 0);
QAXDBG_AT(V_SINF, v_mode, 4);
QAXDBG_AT(V_SINF, t_helthy, 6);
QAXDBG_AT(V_SINF, r_send, 8);
QAXDBG_AT(V_SINF, r_busy, 10);
QAXDBG_AT(V_SINF, d_token, 12);
QAXDBG_AT(V_SINF, th_tkn, 14);
QAXDBG_AT(V_SINF, tw_tknb, 16);
QAXDBG_AT(V_SINF, tw_tkn, 18);
QAXDBG_AT(V_SINF, t_resp, 20);
QAXDBG_AT(V_SINF, t_madr, 22);
QAXDBG_AT(V_SINF, t_rcv, 24);
QAXDBG_AT(V_SINF, t_sts, 26);
QAXDBG_AT(V_SINF, t_sts_array, 28);
QAXDBG_AT(V_SINF, r_scan0, 32);
QAXDBG_AT(V_SINF, r_scan1, 40);
QAXDBG_AT(V_SINF, r_scanbuf0, 48);
QAXDBG_AT(V_SINF, r_scanbuf1, 176);
QAXDBG_AT(V_SINF, r_domain, 304);
QAXDBG_AT(V_SINF, rsv1, 312);
QAXDBG_AT(V_SINF, n_point, 316);
QAXDBG_AT(V_SINF, t_myrsp, 318);
QAXDBG_AT(V_SINF, vtimer, 320);
QAXDBG_AT(V_SINF, n_sndbuf, 576);
QAXDBG_AT(V_SINF, s_sndbuf, 580);
QAXDBG_AT(V_SINF, n_rcvbuf, 584);
QAXDBG_AT(V_SINF, s_rcvbuf, 586);
QAXDBG_AT(V_SINF, t_inval, 588);
QAXDBG_AT(V_SINF, sif_flag, 590);

QAXDBG_SIZE(V_LOG, 188);
QAXDBG_AT(V_LOG, sacked, 0);
QAXDBG_AT(V_LOG, racked, 4);
QAXDBG_AT(V_LOG, sackls, 8);
QAXDBG_AT(V_LOG, rackls, 12);
QAXDBG_AT(V_LOG, sbc, 16);
QAXDBG_AT(V_LOG, rbc, 20);
QAXDBG_AT(V_LOG, sscan, 24);
QAXDBG_AT(V_LOG, rscan, 28);
QAXDBG_AT(V_LOG, stime, 32);
QAXDBG_AT(V_LOG, rtime, 36);
QAXDBG_AT(V_LOG, shealthy, 40);
QAXDBG_AT(V_LOG, rhealthy, 44);
QAXDBG_AT(V_LOG, rtkn, 48);
QAXDBG_AT(V_LOG, rhap, 52);
QAXDBG_AT(V_LOG, rsacked, 56);
QAXDBG_AT(V_LOG, rracked, 60);
QAXDBG_AT(V_LOG, rntkn, 64);
QAXDBG_AT(V_LOG, rdtkn, 68);
QAXDBG_AT(V_LOG, sbusy, 72);
QAXDBG_AT(V_LOG, rbusy, 76);
QAXDBG_AT(V_LOG, sbfail, 80);
QAXDBG_AT(V_LOG, rbfail, 84);
QAXDBG_AT(V_LOG, tovr, 88);
QAXDBG_AT(V_LOG, scol, 92);
QAXDBG_AT(V_LOG, snocr, 96);
QAXDBG_AT(V_LOG, scroff, 100);
QAXDBG_AT(V_LOG, sleng, 104);
QAXDBG_AT(V_LOG, sunder, 108);
QAXDBG_AT(V_LOG, rsum, 112);
QAXDBG_AT(V_LOG, rform, 116);
QAXDBG_AT(V_LOG, rcrc, 120);
QAXDBG_AT(V_LOG, rleng, 124);
QAXDBG_AT(V_LOG, rover, 128);
QAXDBG_AT(V_LOG, breqout, 132);
QAXDBG_AT(V_LOG, berrout, 136);
QAXDBG_AT(V_LOG, parity, 140);
QAXDBG_AT(V_LOG, markerr, 144);
QAXDBG_AT(V_LOG, sparity, 148);
QAXDBG_AT(V_LOG, dparity, 152);
QAXDBG_AT(V_LOG, aluerr, 156);
QAXDBG_AT(V_LOG, dmaout, 160);
QAXDBG_AT(V_LOG, dmaretry, 164);
QAXDBG_AT(V_LOG, swtout, 168);
QAXDBG_AT(V_LOG, chksum, 172);
QAXDBG_AT(V_LOG, rovr, 176);
QAXDBG_AT(V_LOG, comerr, 180);
QAXDBG_AT(V_LOG, stschg, 184);

QAXDBG_SIZE(V_DEFRSC, 4);
QAXDBG_AT(V_DEFRSC, bno, 0);
QAXDBG_SIZE(V_DEFSC, 8);
QAXDBG_AT(V_DEFSC, bno, 0);
QAXDBG_AT(V_DEFSC, time, 4);
QAXDBG_SIZE(V_RDRSC, 24);
QAXDBG_AT(V_RDRSC, stn, 0);
QAXDBG_AT(V_RDRSC, bno, 4);
QAXDBG_AT(V_RDRSC, offset, 8);
QAXDBG_AT(V_RDRSC, size, 12);
QAXDBG_AT(V_RDRSC, rsize, 14);
QAXDBG_AT(V_RDRSC, rsec, 16);
QAXDBG_AT(V_RDRSC, rms, 20);
QAXDBG_AT(V_RDRSC, rsv, 22);
QAXDBG_SIZE(V_WRTSC, 16);
QAXDBG_AT(V_WRTSC, bno, 0);
QAXDBG_AT(V_WRTSC, offset, 4);
QAXDBG_AT(V_WRTSC, wsize, 8);
QAXDBG_AT(V_WRTSC, size, 12);
QAXDBG_SIZE(V_IOR, 4);
QAXDBG_AT(V_IOR, ioaddr, 0);
QAXDBG_AT(V_IOR, size, 2);
QAXDBG_SIZE(V_DEBUG, 4);
QAXDBG_AT(V_DEBUG, apcmd, 0);
QAXDBG_AT(V_DEBUG, stn, 2);
QAXDBG_SIZE(QAX_V_TDR, 128);
QAXDBG_AT(QAX_V_TDR, entry, 0);

QAXDBG_SIZE(SYSTEMTIME, 16);
QAXDBG_AT(SYSTEMTIME, wYear, 0);
QAXDBG_AT(SYSTEMTIME, wMonth, 2);
QAXDBG_AT(SYSTEMTIME, wDayOfWeek, 4);
QAXDBG_AT(SYSTEMTIME, wDay, 6);
QAXDBG_AT(SYSTEMTIME, wHour, 8);
QAXDBG_AT(SYSTEMTIME, wMinute, 10);
QAXDBG_AT(SYSTEMTIME, wSecond, 12);
QAXDBG_AT(SYSTEMTIME, wMilliseconds, 14);

#if UINTPTR_MAX == 0xFFFFFFFFu
/* The platform's 32-bit layout. */
QAXDBG_SIZE(COAUTHINFO, 28);
QAXDBG_AT(COAUTHINFO, dwAuthnSvc, 0);
QAXDBG_AT(COAUTHINFO, dwAuthzSvc, 4);
QAXDBG_AT(COAUTHINFO, pwszServerPrincName, 8);
QAXDBG_AT(COAUTHINFO, dwAuthnLevel, 12);
QAXDBG_AT(COAUTHINFO, dwImpersonationLevel, 16);
QAXDBG_AT(COAUTHINFO, pAuthIdentityData, 20);
QAXDBG_AT(COAUTHINFO, dwCapabilities, 24);
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
/* The platform's natural 64-bit layout: pointers of 8 bytes on 8-byte
 * boundaries. */
QAXDBG_SIZE(COAUTHINFO, 40);
QAXDBG_AT(COAUTHINFO, dwAuthnSvc, 0);
QAXDBG_AT(COAUTHINFO, dwAuthzSvc, 4);
QAXDBG_AT(COAUTHINFO, pwszServerPrincName, 8);
QAXDBG_AT(COAUTHINFO, dwAuthnLevel, 16);
QAXDBG_AT(COAUTHINFO, dwImpersonationLevel, 20);
QAXDBG_AT(COAUTHINFO, pAuthIdentityData, 24);
QAXDBG_AT(COAUTHINFO, dwCapabilities, 32);
#endif

#endif /* QAXDBG_H */
