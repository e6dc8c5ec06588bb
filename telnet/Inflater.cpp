#include "telnet/Inflater.h"

#include <zlib.h>

#include <algorithm>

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

Inflater::Result Inflater::Inflate(const char* data, size_t size, std::string& out, size_t& used, size_t maxOut)
{
    used = 0;
    m_full = false;
    if (!m_active) {
        m_error = m_error.empty() ? "no compressed stream" : m_error;
        return Result::Failed;
    }
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    char buffer[16384];
    for (size_t given = 0;;) {
        // A zlib stream inflates up to a thousand-fold: what a caller takes at once is its to bound.
        const size_t room = std::min(sizeof buffer, maxOut - given);
        if (room == 0) {
            m_full = true;
            return Result::More;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = static_cast<uInt>(room);
        const int status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, room - z.avail_out);
        given += room - z.avail_out;
        used = size - z.avail_in;
        if (status == Z_STREAM_END) {
            Stop();
            return Result::Ended;
        }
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
