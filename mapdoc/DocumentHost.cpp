/*
 * Holds the installed document host and falls back to a default whose answers do nothing; its
 * LayerRemoved deletes the layer.
 */
#include "mapdoc/DocumentHost.h"

#include "layers/Layer.h"

namespace {
IDocumentHost g_defaultHost;
IDocumentHost* g_host = nullptr;
} // namespace

IDocumentHost& DocumentHost()
{
    return g_host ? *g_host : g_defaultHost;
}

void SetDocumentHost(IDocumentHost* host)
{
    g_host = host;
}

void IDocumentHost::LayerRemoved(std::unique_ptr<CLayer> layer) {}
