#pragma once

// Trust anchors for plim::net: a caller's CA bundle file, or the system's
// root store.

#include "PlimNet.h"

#include <mbedtls/x509_crt.h>

#include <string>
#include <vector>

namespace plim::net
{
// Loads `tls.caBundlePath` (PEM or DER) into `chain`. Every certificate must
// parse. Returns an empty text on success, else the error text.
std::string loadCaBundle (mbedtls_x509_crt& chain, const TlsConfig& tls);

// Loads the system's trusted root certificates into `chain`: the first
// readable file of `systemRootStoreCandidates`. Certificates that do not parse
// are skipped; only a store with none usable fails. Returns an empty text on
// success, else the error text.
std::string loadSystemRootStore (mbedtls_x509_crt& chain);

// Where the system root store is looked for, in order: $SSL_CERT_FILE when
// set, then the bundles of ca-certificates on Debian and Ubuntu, Fedora,
// openSUSE and Alpine or Arch.
std::vector<std::string> systemRootStoreCandidates();
} // namespace plim::net
