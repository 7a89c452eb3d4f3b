#pragma once

#include <memory>

#include "Scripts/Content/Rider.h"

class Vendor;

// STAND-IN for the store's record saves (Vendor.SaveRider) until the record factories
// exist: keeps the rider in the store's table and writes its data file.
namespace RecordSaves {

void SaveRider(Vendor& store, const std::shared_ptr<Kelm::Rider>& rider, bool shouldSync);

}  // namespace RecordSaves
