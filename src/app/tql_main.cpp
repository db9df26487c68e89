/*
 * Passes the command line to runTql, whose result becomes the exit status.
 */
#include "ui/shell.hpp"

int main(int argc, char** argv) { return tql::ui::runTql(argc, argv); }
