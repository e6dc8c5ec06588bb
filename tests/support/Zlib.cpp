/*
 * Makes zlib streams for the tests, in one deflate call when the input is at hand and in a loop
 * over bounded chunks when it is too long to hold.
 */
#include "tests/support/Zlib.h"

#include <zlib.h>

#include <algorithm>

namespace testsupport {

std::string Deflate(const std::string& bytes, bool finish)
{
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    // deflateBound covers a finished stream and the extra 64 bytes leave room for what a flush
    // adds, since deflate is called just once.
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

std::string DeflateRepeated(const std::string& piece, unsigned long long total)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // Holds whole pieces, so that chunks fed one after another continue the repetition; piece must
    // not be empty, or the loop would never end.
    std::string chunk;
    while (chunk.size() < 256 * 1024) chunk += piece;
    std::string out;
    char buffer[1 << 16];
    for (unsigned long long fed = 0;;) {
        if (z.avail_in == 0 && fed < total) {
            const size_t take = static_cast<size_t>(std::min<unsigned long long>(chunk.size(), total - fed));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
            z.avail_in = static_cast<uInt>(take);
            fed += take;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        // Z_FINISH waits until the last input is consumed and is then repeated until Z_STREAM_END.
        const int status = deflate(&z, fed < total || z.avail_in > 0 ? Z_NO_FLUSH : Z_FINISH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (status == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return out;
}

} // namespace testsupport
