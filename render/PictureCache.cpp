/*
 * Get searches the cached pictures first, then the remembered failures, and only then loads the
 * file. A hit moves to the front of the list. A remembered failure is reused only while its file
 * stamp is unchanged. A new picture goes to the front, and eviction works inward from the back.
 * The two caches of the program are function-local statics built on first use.
 */
#include "render/PictureCache.h"

#include "platform/Codepage.h"
#include "render/Picture.h"

#include <algorithm>
#include <iterator>

CPictureCache::CPictureCache(int maxPictures, std::uint64_t maxBytes) : m_maxPictures(maxPictures), m_maxBytes(maxBytes)
{
}

CPictureCache::~CPictureCache() = default;

void CPictureCache::RemoveAll()
{
    m_pictures.clear();
    m_failures.clear();
    m_memory = 0;
}

CPicture* CPictureCache::Get(const std::string& fileName, bool* tooLarge, std::string* decodeError)
{
    if (tooLarge)
        *tooLarge = false;
    if (decodeError)
        decodeError->clear();
    // The search is linear in the cached count and compares names without letter case. Moving a
    // hit to the front keeps the list ordered from most to least recently used.
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        if (EqualsNoCase1257((*it)->GetFileName(), fileName)) {
            if (it != m_pictures.begin())
                m_pictures.splice(m_pictures.begin(), m_pictures, it);
            return m_pictures.front().get();
        }

    FileStamp stamp;
    // A missing file gets no stamp, so it is never recorded as a failure and is tried again at
    // every Get.
    const bool stamped = GetFileStamp(PicturePathToOpen(fileName), stamp);
    const auto failed = std::find_if(m_failures.begin(), m_failures.end(),
                                     [&](const Failure& f) { return EqualsNoCase1257(f.fileName, fileName); });
    if (failed != m_failures.end()) {
        // A changed stamp means the file was replaced, so its stale record is erased and the file
        // is loaded afresh.
        if (stamped && failed->stamp == stamp) {
            if (tooLarge)
                *tooLarge = failed->tooLarge;
            if (decodeError)
                *decodeError = failed->decodeError;
            return nullptr;
        }
        m_failures.erase(failed);
    }

    auto picture = std::make_unique<CPicture>();
    if (!picture->Load(fileName)) {
        if (tooLarge)
            *tooLarge = picture->WasTooLarge();
        if (decodeError)
            *decodeError = picture->GetDecodeError();
        // A file that is not there fails at no cost, and may come.
        if (stamped) {
            m_failures.push_front({fileName, stamp, picture->WasTooLarge(), picture->GetDecodeError()});
            // Only kMaxFailures (32) are kept: a 33rd failing file pushes out the oldest, which is
            // then loaded again on its next Get.
            if (m_failures.size() > kMaxFailures)
                m_failures.pop_back();
        }
        return nullptr;
    }
    m_memory += picture->GetMemorySize();
    m_pictures.push_front(std::move(picture));

    // From the least recently used towards the new picture, which stays.
    auto it = m_pictures.end();
    // The walk starts at the back and stops at begin, so the new picture is never examined. With a
    // limit of 10 and eleven pictures whose last is locked, the locked one is skipped, the tenth
    // is erased, and the count is back to 10.
    --it;
    while (it != m_pictures.begin() &&
           (static_cast<int>(m_pictures.size()) > m_maxPictures || m_memory > m_maxBytes)) {
        // The predecessor is taken before erase, which invalidates it.
        auto older = std::prev(it);
        if ((*it)->GetLockCount() == 0) {
            m_memory -= (*it)->GetMemorySize();
            m_pictures.erase(it);
        }
        it = older;
    }
    return m_pictures.front().get();
}

CPictureCache& SymbolPictureCache()
{
    static CPictureCache cache(kSymbolPictureCount, kSymbolPictureBytes);
    return cache;
}

CPictureCache& RasterPictureCache()
{
    static CPictureCache cache(kRasterPictureCount, kRasterPictureBytes);
    return cache;
}
