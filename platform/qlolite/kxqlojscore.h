#pragma once

class KxNamedObjectInjector;

// The JavaScript core object of the web/JS core library.
class KxQLOJSCore {
public:
    // Null when the core has none.
    KxNamedObjectInjector* namedObjectInjector();
};

// The process's JavaScript core, or null when it is not loaded.
KxQLOJSCore* GetQLOJSCore();
