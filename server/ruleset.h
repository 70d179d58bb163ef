// Loading the eight ruleset files.
#pragma once

void rulesets_read_all();
