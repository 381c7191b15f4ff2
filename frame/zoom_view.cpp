/*
 * Prints a view's title, prompts and answers on the machine's console and replaces the console's
 * recorded answers with this view's texts, the prompts left out of that record.
 */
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

void PrintViewAnswers(Machine& machine, const FamilyText& family, const std::vector<std::string>& prompts,
                      const std::vector<std::string>& answers) {
  std::vector<ViewAnswer> paired;
  // Pairs by position and stops at the shorter list, so neither is indexed past its end: 8 prompts
  // with 6 answers give 6 pairs, and the last two prompts are not printed.
  for (size_t k = 0; k < answers.size() && k < prompts.size(); ++k) paired.push_back({prompts[k], answers[k]});
  PrintViewAnswers(machine, family, paired);
}

}  // namespace fx
