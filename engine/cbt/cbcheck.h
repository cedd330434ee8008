// The structural check of a B+tree file, shared by the tests, the fuzz targets and repair
// tools: order of entries, sibling chains on every level, separators, head, tail, depth,
// the free list, and every block either in the tree or free (none lost, none twice).
#pragma once

#include "engine/cbt/cbt.h"

#include <string>
#include <vector>

struct CbCheckReport {
    std::vector<std::string> problems; // empty when the file is sound
    long entries = 0;                  // entries in the leaves
    int depth = 0;
    long treeBlocks = 0; // nodes in the tree, leaves included
    long leaves = 0;
    long freeBlocks = 0;
    long lastBlock = 0;
};

// Walks the tree of the handle's file as it stands (through the buffer pool, so unflushed
// changes count). Returns 1 when sound, 0 when problems were found, -1 when a block could
// not be read (cberror and cbcontext say why). Every block fetched is handed back.
int cbcheck(TreeHandle* tree, CbCheckReport& report);
