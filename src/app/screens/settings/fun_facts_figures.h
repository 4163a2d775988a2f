#pragma once
// Figures about the code, counted from the source tree when the build is
// configured (see cmake/fun_facts.cmake), for the fun facts page.

struct FunFactsFigures {
    int clientLines;
    int clientFiles;
    int serverLines;
    int serverFiles;
    int viewComponents;
    int screens;
    int packages;
    int largestFileLines;
    const char* largestFileName;
};

extern const FunFactsFigures kFunFactsFigures;
