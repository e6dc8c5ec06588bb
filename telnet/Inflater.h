#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Inflates a zlib stream (MCCP2: the server compresses the rest of its output) one read at a time.
class Inflater
{
public:
    enum class Result
    {
        More,    // every byte was taken; the stream goes on
        Ended,   // the compressed stream ended: the bytes after it are plain again
        Failed,  // the stream is corrupt
    };

    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Starts a new stream.
    void Start();
    void Stop();
    bool Active() const { return m_active; }

    // Inflates from the start of [data, data + size), appending at most maxOut bytes to out; used tells
    // how many bytes it took (all of them unless the stream ended or failed, or maxOut was reached).
    Result Inflate(const char* data, size_t size, std::string& out, size_t& used, size_t maxOut = SIZE_MAX);
    // The last Inflate stopped at maxOut: the stream may give more without another byte.
    bool Full() const { return m_full; }

    // The zlib message of the last failure.
    const std::string& Error() const { return m_error; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_active = false;
    bool m_full = false;
    std::string m_error;
};
