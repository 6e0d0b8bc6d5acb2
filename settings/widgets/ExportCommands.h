#pragma once

#include <functional>
#include <string>

// The map window's export commands: 30024 the map as a picture or a
// metafile, 30359 as a web page; enabled with a map view.
void RegisterExportCommands();

// Shows a written web page; the installer sets the default program.
// False when no program could show it.
std::function<bool(const std::string& path)>& HtmlPageOpener();
