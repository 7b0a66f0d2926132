#include "defs/TextResources.h"

// The data files are assembled into read-only data byte for byte; the build
// recompiles this file when one of them changes.
asm(R"(
  .pushsection .rodata
  .global tarvel_checker_definitions_begin, tarvel_checker_definitions_end
  .hidden tarvel_checker_definitions_begin, tarvel_checker_definitions_end
tarvel_checker_definitions_begin:
  .incbin ")" TARVEL_DATA_DIR R"(/checker-definitions.txt"
tarvel_checker_definitions_end:
  .global tarvel_default_settings_begin, tarvel_default_settings_end
  .hidden tarvel_default_settings_begin, tarvel_default_settings_end
tarvel_default_settings_begin:
  .incbin ")" TARVEL_DATA_DIR R"(/default-settings.txt"
tarvel_default_settings_end:
  .global tarvel_html5_definitions_begin, tarvel_html5_definitions_end
  .hidden tarvel_html5_definitions_begin, tarvel_html5_definitions_end
tarvel_html5_definitions_begin:
  .incbin ")" TARVEL_DATA_DIR R"(/html5-definitions.txt"
tarvel_html5_definitions_end:
  .global tarvel_html5_entities_begin, tarvel_html5_entities_end
  .hidden tarvel_html5_entities_begin, tarvel_html5_entities_end
tarvel_html5_entities_begin:
  .incbin ")" TARVEL_DATA_DIR R"(/html5-entities.txt"
tarvel_html5_entities_end:
  .global tarvel_message_explanations_begin, tarvel_message_explanations_end
  .hidden tarvel_message_explanations_begin, tarvel_message_explanations_end
tarvel_message_explanations_begin:
  .incbin ")" TARVEL_DATA_DIR R"(/message-explanations.txt"
tarvel_message_explanations_end:
  .popsection
)");

extern "C" const char tarvel_checker_definitions_begin[], tarvel_checker_definitions_end[];
extern "C" const char tarvel_default_settings_begin[], tarvel_default_settings_end[];
extern "C" const char tarvel_html5_definitions_begin[], tarvel_html5_definitions_end[];
extern "C" const char tarvel_html5_entities_begin[], tarvel_html5_entities_end[];
extern "C" const char tarvel_message_explanations_begin[], tarvel_message_explanations_end[];

namespace tarvel {

namespace {

std::string_view Between(const char* begin, const char* end) {
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

std::string_view TextResourceCheckers() {
  return Between(tarvel_checker_definitions_begin, tarvel_checker_definitions_end);
}

std::string_view TextResourceSettings() {
  return Between(tarvel_default_settings_begin, tarvel_default_settings_end);
}

std::string_view TextResourceHtml5() {
  return Between(tarvel_html5_definitions_begin, tarvel_html5_definitions_end);
}

std::string_view TextResourceHtml5Entities() {
  return Between(tarvel_html5_entities_begin, tarvel_html5_entities_end);
}

std::string_view TextResourceExplanations() {
  return Between(tarvel_message_explanations_begin, tarvel_message_explanations_end);
}

std::unique_ptr<TDataNode> InitSettingsTree() {
  auto root = std::make_unique<TDataNode>("Root");
  root->ImportTabText(TextResourceSettings());
  // The copy comes after the import, which supplies the default branch it is made from.
  root->CopyNode("Settings\\default", "Settings\\current");
  return root;
}

}  // namespace tarvel
