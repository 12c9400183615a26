// bl_cats.dat as a damaged or hostile file, loaded for a category count
// taken from the input's first two bytes, and its list texts.

#include "fuzz/fuzz_files.h"
#include "store/categories_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint16_t count = 0;
    if (size >= 2) {
        count = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
    }
    fuzz::writeFile("bl_cats.dat", data, size);
    try {
        store::CategoriesFile cats;
        const store::CategoryTexts texts = cats.loadCategories(
            fuzz::path("bl_cats.dat"), count, {.lockWait = platform::WaitPolicy::noWait()});
        for (const std::string& text : store::categoryList(texts))
            (void)store::categoryIndexOf(text);
    } catch (const store::StoreError&) {
    }
    return 0;
}
