// Tile sets written by the tests: XPM pictures of a given size, spec files
// of one strip of cells, and a small set "mini" whose files the tests
// damage one at a time.
#pragma once

#include <map>
#include <string>
#include <vector>

// Relative file name -> text.
using tileset_files = std::map<std::string, std::string>;

// A picture of one transparent colour.
std::string xpm_text(int width, int height);

// A spec file for the picture gfx (name without extension) holding one row
// of 10x10 cells, cell k carrying the tags of cells[k]; the picture itself
// goes into files as gfx + ".xpm".
void spec_strip_add(tileset_files &files, const std::string &spec, const std::string &gfx,
                    const std::vector<std::vector<std::string>> &cells);

// A top-level file "NAME.tilespec" naming the spec files, with its intro
// pictures.
void tilespec_add(tileset_files &files, const std::string &name,
                  const std::vector<std::string> &specs);

// "mini": two spec files, a.spec with two grids and b.spec that defines
// "tx.fog" again.
tileset_files tileset_mini();

// The files with the first `old_text` of one file replaced; the test fails
// when the text is not there.
tileset_files tileset_patched(tileset_files files, const std::string &name,
                              const std::string &old_text, const std::string &new_text);

// Writes every file under the folder.
void tileset_files_write(const std::string &dir, const tileset_files &files);
