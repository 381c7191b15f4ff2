#include "frame/zoom_view.hpp"

namespace fx {

void PrintViewAnswers(Machine& machine, const FamilyText& family, const std::vector<ViewAnswer>& answers) {
  TextConsole& console = machine.console;
  console.PrintText(family.title);
  console.answers().clear();  // the picture's record: this view's answers, as printed
  for (const ViewAnswer& answer : answers) {
    console.PrintText(answer.prompt, false);
    console.PrintText(answer.text);
    console.answers().push_back(answer.text);
  }
}

}  // namespace fx
