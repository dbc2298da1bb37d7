// The classification text that carries the catalog's physical properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace buildertest {

// Wraps one DOCCLASSIFYVARINFO per pair, in the order given, inside a single "tvn" classification
// of class TVNPHYPROP; an empty list yields an empty DOCCLASSIFYVARLIST. For example,
// {{"MASS","2"}} gives VARNAME { "MASS" } VALUE { "2" }.
inline std::string physicalClassification(const std::vector<std::pair<std::string, std::string>>& variables) {
    std::string vars;
    for (const auto& v : variables)
        vars += "DOCCLASSIFYVARINFO { VARNAME { \"" + v.first + "\" } VALUE { \"" + v.second + "\" } } ";
    return "DOCCLASSIFYLIST { DOCCLASSIFYINFO { NAME { \"tvn\" } DOCCLASSIFYIDLIST { DOCCLASSIFYIDINFO { CLASSID { "
           "\"TVNPHYPROP\" } DOCCLASSIFYVARLIST { " +
           vars + "} } } } }";
}

}  // namespace buildertest
