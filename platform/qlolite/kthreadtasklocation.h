#pragma once

// Where a task was posted from (diagnostics only).
struct KThreadTaskLocation {
    KThreadTaskLocation(const char* functionName = "", const char* fileName = "", int lineNumber = 0)
        : function(functionName)
        , file(fileName)
        , line(lineNumber)
    {
    }

    const char* function;
    const char* file;
    int line;
};

#define KTHREAD_TASK_LOCATION KThreadTaskLocation(__func__, __FILE__, __LINE__)
