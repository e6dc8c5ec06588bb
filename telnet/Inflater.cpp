/*
 * Wraps zlib's inflate for a stream that arrives in reads of any size. Start must come before
 * Inflate, which ends the stream itself when it finishes or fails.
 */
#include "telnet/Inflater.h"

#include <zlib.h>

struct Inflater::Stream
{
    z_stream z{};
    bool initialised = false;
};

Inflater::Inflater() : m_stream(std::make_unique<Stream>()) {}

Inflater::~Inflater() { Stop(); }

void Inflater::Start()
{
    Stop();
    // A zeroed z_stream selects zlib's default allocators and gives it no input yet.
    m_stream->z = z_stream{};
    m_error.clear();
    if (inflateInit(&m_stream->z) != Z_OK) {
        m_error = "zlib could not start";
        return;
    }
    m_stream->initialised = true;
    m_active = true;
}

void Inflater::Stop()
{
    if (m_stream->initialised) inflateEnd(&m_stream->z);
    m_stream->initialised = false;
    m_active = false;
}

Inflater::Result Inflater::Inflate(const char* data, size_t size, std::string& out, size_t& used)
{
    used = 0;
    if (!m_active) {
        // Keeps an earlier message, such as that of a failed Start.
        m_error = m_error.empty() ? "no compressed stream" : m_error;
        return Result::Failed;
    }
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    char buffer[16384];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        used = size - z.avail_in;
        if (status == Z_STREAM_END) {
            Stop();
            return Result::Ended;
        }
        // A full buffer may mean more output is pending, so the loop goes round again; if nothing
        // was, zlib answers Z_BUF_ERROR, which is no failure here.
        if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            return Result::More;   // everything given was taken
        }
        if (status != Z_OK) {
            m_error = z.msg ? z.msg : "corrupt compressed data";
            Stop();
            return Result::Failed;
        }
    }
}
