// The rules dump of the rulesout command: the loaded advances, what each
// needs and what it brings, written as a plain section file for people who
// write or check rulesets.
#pragma once

struct sectionfile;

// 1 when the file was written, 0 when it was not (no advances loaded, or
// the write failed).
int rules_dump_techs(const char *filename);
// The section "tech_<number>" of one advance.
void rules_dump_tech_section(sectionfile *sf, int tech);
