#pragma once
// Choosing a category from the list, before an issue is created or browsed.
// In create mode the list also offers to create a new category.

class TProgram;
class Workstation;

enum class CategoryMode { create, browse };

// Answers -1 when the user canceled (or browse mode found no categories),
// 0 for all categories (browse) or no category (create: creation refused,
// empty or duplicate name), and k + 1 for category index k, chosen or just
// created.
int selectCategory(TProgram& app, Workstation& ws, CategoryMode mode);
