#pragma once

class Vendor;

// Puts the shipped records of the test map into the store: its map, its routes and its races
// (content/records), in the order the store reads them, as the local web service's seed
// delivers them to a new account.
void LoadTestMapRecords(Vendor& store);
