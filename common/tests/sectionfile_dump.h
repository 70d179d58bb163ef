// The contents of a section file as text, one "[section]" line per section
// and one name=value line per entry in file order (strings in double quotes,
// unescaped), for comparing files in tests.
#pragma once

#include <string>

#include "registry.h"

inline std::string sectionfile_dump(sectionfile *sf)
{
  std::string out;
  for (sectionfile_section *section :
       genlist_items<sectionfile_section>(&sf->sections)) {
    out += "[" + std::string(section->name) + "]\n";
    for (sectionfile_entry *entry : sectionfile_entries(sf, section)) {
      out += std::string(entry->name) + "=";
      out += entry->svalue ? "\"" + std::string(entry->svalue) + "\""
                           : std::to_string(entry->ivalue);
      out += "\n";
    }
  }
  return out;
}
