// Writes the built-in place catalogue and relief charts as JSON for the map tool:
//
//   export_tables FILE
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tables_json.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: export_tables FILE\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << ondefica::tables_json();
    out.close();
    if (!out) {
        std::cerr << "export_tables: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
