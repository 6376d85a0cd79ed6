#pragma once
// The browser build's side of the platform: the folders the page mounts before
// the program starts, the lasting copy of the documents folder, links. Only
// compiled into the browser build.
#include <string>

namespace engine::web {

// The data package's files (read-only, in memory).
inline constexpr const char* kResourceFolder = "/res";
// Backed by the browser's IndexedDB; the page loads it before main.
inline constexpr const char* kDocumentsFolder = "/documents";

// Copies the documents folder to IndexedDB. A call while a copy runs makes
// one more copy after it, so the last write always reaches the store.
void syncDocuments();

// Opens the link in a new tab, never in the game's own.
bool openInNewTab(const std::string& url);

// Tells the page a frame was stepped, and whether it was drawn (the first
// drawn one ends the page's loading screen).
void notifyFrame(long frames, bool drawn);

// Tells the page the game has ended, with its status.
void notifyExit(int status);

}  // namespace engine::web
