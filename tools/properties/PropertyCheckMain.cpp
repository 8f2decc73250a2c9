// korvane-property-check: fails when the property files lack a constant the
// game reads, or hold it as the wrong kind of element (an Integer where a
// Float is read reads as 0.0). The build runs it over media/properties.
//   korvane-property-check [--stamp FILE] PROPERTY_FILE...

#include "rules/GameConstants.h"

#include "core/DataFile.h"
#include "core/Ref.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: korvane-property-check [--stamp FILE] PROPERTY_FILE...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string stamp;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--stamp" && i + 1 < argc)
            stamp = argv[++i];
        else if (!argument.empty() && argument[0] != '-')
            files.push_back(argument);
        else
            return usage();
    }
    if (files.empty())
        return usage();

    // Read as start-up reads them: one data file, later entries replacing
    // earlier ones of the same id.
    tessaly2::Ref<tessaly2::DataFile> properties = new tessaly2::DataFile();
    properties->setStorageMode(tessaly2::kStorageFile);
    int failures = 0;
    for (const std::string& file : files) {
        if (!properties->loadFile(file)) {
            std::cerr << file << ": cannot be read as XML\n";
            ++failures;
        }
    }

    auto require = [&](const char* element, const char* key) {
        const tessaly2::Abstract* entry = properties->getChild(key);
        if (!entry) {
            std::cerr << "property files: the constant " << key << " (" << element << ") is missing\n";
            ++failures;
        } else if (entry->getTypeName() != element) {
            std::cerr << "property files: the constant " << key << " is written as " << entry->getTypeName()
                      << "; it is read as " << element << "\n";
            ++failures;
        } else if (entry->isVector() && static_cast<const tessaly2::Vector*>(entry)->count() == 0) {
            std::cerr << "property files: the list " << key << " is empty\n";
            ++failures;
        }
    };
    for (const korvane::GameConstantEntry& constant : korvane::kGameConstantTable)
        require(constant.integer ? "Integer" : "Float", constant.key);
    for (const korvane::RequiredConstant& constant : korvane::kOtherRequiredConstants)
        require(constant.element, constant.key);

    if (failures)
        return 1;
    if (!stamp.empty())
        std::ofstream(stamp) << "ok\n";
    return 0;
}
