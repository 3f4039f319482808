// Fetching one resource with a single HTTP/1.0 GET into a file: the language's
// downloadHttpFile and the httpGetToFile that does the work.
//
// Only a whole 2xx answer replaces the file. The body goes to a new file
// beside the target, which takes the target's place when everything has
// arrived and is removed otherwise, so a failed download leaves the old file
// as it was. The download uses a socket of its own and never touches the
// multiplayer session or the socket layer's shared options.
#pragma once

#include "network/net_session.h"
#include "values/rt_string.h"

#include <cstddef>
#include <cstdint>

// A server that does not take the connection, or stays silent this long in
// the middle of an answer, fails the download.
constexpr int32_t HTTP_CONNECT_TIMEOUT_MS = 10000;
constexpr int32_t HTTP_INACTIVITY_TIMEOUT_MS = 30000;
// However steadily a server trickles, the whole answer must have come in
// this long from the connection: ten minutes, enough for several megabytes
// over a slow wireless link, and a bound on how long a game is held.
constexpr int32_t HTTP_DOWNLOAD_DEADLINE_MS = 600000;
// A body larger than this fails the download, however it is framed: a server
// that sends without end would otherwise fill the disk within the deadline.
constexpr uint64_t HTTP_DOWNLOAD_MAX_BYTES = 64 * 1024 * 1024;

// The request is formatted into this buffer and answers are read through it.
constexpr size_t HTTP_WORK_BUFFER_BYTES = 4096;

struct HttpLimits {
    int32_t connectMs = HTTP_CONNECT_TIMEOUT_MS;
    int32_t inactivityMs = HTTP_INACTIVITY_TIMEOUT_MS;
    int32_t deadlineMs = HTTP_DOWNLOAD_DEADLINE_MS;
    uint64_t maxBytes = HTTP_DOWNLOAD_MAX_BYTES;
};

// GET path from host:port into the file; 1 when the whole body of a 2xx
// answer is in the file, else 0. The session is not used. An empty path asks
// for "/"; host and path with bytes below 0x21 or 0x7F, a request longer than
// the work buffer and ports outside 1..65535 are refused before anything is
// sent. A body larger than limits.maxBytes fails the download; a
// Content-Length or chunk size that says so is refused before its bytes are
// written.
int httpGetToFile(NetSession* session, const char* host, const char* path, int port, const char* fileName,
                  const HttpLimits& limits = HttpLimits());

// The language's form: the port truncated to an integer; 1.0 or 0.0.
double downloadHttpFile(const RtString& host, const RtString& path, double port, const RtString& fileName);
