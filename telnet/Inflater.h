#pragma once

#include <cstddef>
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

    // Inflates from the start of [data, data + size), appending what it gives to out; used tells how
    // many bytes belonged to the compressed stream (all of them unless it ended or failed).
    Result Inflate(const char* data, size_t size, std::string& out, size_t& used);

    // The zlib message of the last failure.
    const std::string& Error() const { return m_error; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_active = false;
    std::string m_error;
};
