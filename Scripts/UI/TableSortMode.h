/*
 * Names the sort directions of a table, with zero for unspecified.
 */
#pragma once

enum class TableSortMode { Unspecified = 0, Ascending = 1, Descending = 2 };
