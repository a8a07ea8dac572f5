#pragma once

class IKPivraCoreLite;

// The core-lite library's object, loaded and resolved on first successful use; null when unavailable.
IKPivraCoreLite* getPivraCoreLite();
