#pragma once

// The two registry hives in which a setup keeps its entries.
enum class RegistryHive { kCurrentUser, kLocalMachine };
