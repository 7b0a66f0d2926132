// Writes docs/messages.md from its template: gen_messages_doc TEMPLATE OUTPUT.
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/MessagesDoc.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gen_messages_doc TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  std::ofstream out(argv[2], std::ios::binary);
  out << tarvel::MessagesMarkdown(page.str());
  out.close();
  if (!in || !out) {
    std::cerr << "gen_messages_doc: cannot read " << argv[1] << " or write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
