/*
 * Handles the files of a layer that a geoprocessing step writes. Begin checks and reserves the
 * chosen path, and the step writes to the reserved write path. End then commits or discards the
 * files by how the step ended, and adds the finished layer to the document. CloseWritten closes a
 * target written in blocks and turns any write or close error into a failure.
 */
#include "geoproc/NewResultLayer.h"

#include "layers/FeatureSource.h"
#include "layers/Layer.h"
#include "mapdoc/DocCommands.h"
#include "mapdoc/DrelDoc.h"
#include "platform/UserServices.h"

#include <utility>

namespace {

enum ResultLayerMessage : int {
    kCannotCreateFile = 1027,
    kLayerFilesNotCreated = 1088,
};

} // namespace

EOperationEnd CloseWritten(CFeatureSource& target, EOperationEnd end)
{
    // A failed EndWrites still lets Close run; a kCancelled end survives when both succeed.
    if (!target.EndWrites())
        end = EOperationEnd::kFailed;
    target.Close();
    return target.GetError() == CFeatureSource::kNoError ? end : EOperationEnd::kFailed;
}

CNewResultLayer::CNewResultLayer(CDrelDoc& document, CResultLayerChoice choice, CancelRule rule)
    : m_document(document), m_choice(std::move(choice)), m_rule(rule), m_files(m_choice.path)
{}

CNewResultLayer::~CNewResultLayer() = default;

bool CNewResultLayer::Begin()
{
    // The counter is made before the checks, so messages told during the step can be seen by End.
    m_messages = std::make_unique<CMessageCounter>();
    if (!CheckNewLayerFiles(m_document, m_choice.path, m_choice.options.replaceConfirmed))
        return false;
    if (!m_files.Reserve()) {
        AppMessageBoxArg(kCannotCreateFile, m_choice.path, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

CLayer* CNewResultLayer::End(EOperationEnd end, std::unique_ptr<CLayer> layer)
{
    // Messages counted during the step mean a failure was already told, so the generic message is
    // skipped.
    const bool told = m_messages && m_messages->GetCount() > 0;
    m_messages.reset();
    // A cancel keeps the written files only under kCancelKeepsWritten. Otherwise they are
    // discarded as on failure, but without a message.
    const bool keep =
        end == EOperationEnd::kDone || (end == EOperationEnd::kCancelled && m_rule == kCancelKeepsWritten);
    if (!keep) {
        m_files.Discard();
        if (end == EOperationEnd::kFailed && !told)
            AppMessageBox(kLayerFilesNotCreated, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    if (!m_files.Commit()) {
        if (!m_files.FailureTold())
            AppMessageBoxArg(kCannotCreateFile, m_choice.path, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // When the caller passes no layer, one is made from the chosen name, path and type.
    if (!layer)
        layer = std::make_unique<CLayer>(m_choice.name, m_choice.path, m_choice.type);
    layer->RefreshStoredExtent();
    // The pointer is taken before the layer moves into the document, which then owns it.
    CLayer* added = layer.get();
    m_document.AddLayer(std::move(layer), true);
    m_document.GrowMapExtent(*added);
    return added;
}
