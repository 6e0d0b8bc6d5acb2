/*
 * Registers the layer classes with the runtime class registry and reads or writes a CLayerArray
 * through CArchive. Loading registers the classes before the base serializer builds any objects. A
 * file is read into a temporary list that is swapped in only after Serialize returns. Writing goes
 * through WriteFileAtomically, and the result of Flush decides success.
 */
#include "layers/LayerArray.h"

#include "layers/DtmLayer.h"
#include "layers/GridLayer.h"
#include "layers/Sublayer.h"
#include "platform/Stream.h"

void RegisterLayerClasses()
{
    CRuntimeClass::Register(&CLayer::kClass);
    CRuntimeClass::Register(&CGridLayer::kClass);
    CRuntimeClass::Register(&CDtmLayer::kClass);
    CRuntimeClass::Register(&CSublayer::kClass);
}

CLayer* CLayerArray::FindByName(std::string_view name) const
{
    for (const auto& layer : m_items)
        if (layer->GetName() == name)
            return layer.get();
    return nullptr;
}

void CLayerArray::Serialize(CArchive& archive)
{
    if (archive.IsLoading())
        RegisterLayerClasses();
    COwnedObArray<CLayer>::Serialize(archive);
}

bool CLayerArray::ReadMapFile(const std::string& path)
{
    auto stream = CFileStream::Open(path, FileMode::Read);
    if (!stream)
        return false;
    CArchive archive(*stream, CArchive::load, path);
    CLayerArray read;
    read.Serialize(archive);
    // Reached only if Serialize did not throw, so a failed read leaves the current items
    // untouched.
    m_items.swap(read.m_items);
    return true;
}

bool CLayerArray::WriteMapFile(const std::string& path) const
{
    return WriteMapFile(path, path);
}

bool CLayerArray::WriteMapFile(const std::string& path, const std::string& into) const
{
    return WriteFileAtomically(into, [&](CStream& stream) {
        try {
            CArchive archive(stream, CArchive::store, path);
            Store(archive);
        } catch (...) {
            // Any exception from storing becomes false for WriteFileAtomically.
            return false;
        }
        return stream.Flush();
    });
}
