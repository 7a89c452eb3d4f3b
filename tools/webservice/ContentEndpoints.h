#pragma once

#include <memory>
#include <string>

#include "tools/webservice/ContentFolder.h"
#include "tools/webservice/Service.h"

namespace WebService {

// The downloadable content: the manifest at "/api/v1/assets.php", with its bundle addresses
// under `baseAddress` (the service's own "http://host:port", known once bound), and each
// bundle file it lists at "/bundles/<file name>". GET (and HEAD) only; a name the manifest
// does not list is 404.
void AddContentEndpoints(Service& service, std::shared_ptr<const ContentFolder> content,
                         const std::string& baseAddress);

}  // namespace WebService
