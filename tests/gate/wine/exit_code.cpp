// Ends with the exit code its one argument gives: the gate sees a Windows
// program's status reach it unchanged.
#include <cstdlib>

int main(int argc, char** argv)
{
    return argc == 2 ? static_cast<int>(std::strtol(argv[1], nullptr, 10)) : 2;
}
