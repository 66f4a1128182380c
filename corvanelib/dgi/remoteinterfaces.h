// Enters the remote (JSON-RPC) and server (FastCGI) interfaces in the interface
// registry, so "--dgi jsonrpc" and "--dgi fcgi" select them; safe to call again.
#pragma once

namespace corvane {

void registerRemoteInterfaces();

}  // namespace corvane
