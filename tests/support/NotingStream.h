#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <vector>

// A stream in memory that notes each write it gets, and fails those that
// would reach past failFrom, and counts the sizes and reads asked of it.
class CNotingStream : public CMemoryStream {
public:
    struct CNoted {
        int64_t offset;
        size_t count;
    };
    size_t Write(const void* buffer, size_t count) override
    {
        writes.push_back({Tell(), count});
        if (Tell() + static_cast<int64_t>(count) > failFrom)
            return 0;
        return CMemoryStream::Write(buffer, count);
    }
    // Every question put to the file costs a system call there: counted.
    int64_t Size() const override
    {
        ++sizesAsked;
        return CMemoryStream::Size();
    }
    size_t ReadAt(void* buffer, size_t count, int64_t offset) const override
    {
        ++readsAt;
        return CMemoryStream::ReadAt(buffer, count, offset);
    }
    std::vector<CNoted> writes;
    int64_t failFrom = INT64_MAX;
    mutable int sizesAsked = 0;
    mutable int readsAt = 0;
};
