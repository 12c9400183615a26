#pragma once
// The "New Category" dialog and the creation of the category typed there.

#include <string>
#include <string_view>

class TProgram;
class Workstation;

// The typed name without the blanks and control characters around it:
// from its end every character below 33 or from 128 on, from its start
// every character from 1 to 32.
std::string trimCategoryName(std::string_view typed);

// Runs the dialog and creates the category: -1 canceled, 0 nothing created
// (empty or duplicate name, refused), k + 1 the new category's index k.
int createCategory(TProgram& app, Workstation& ws);
