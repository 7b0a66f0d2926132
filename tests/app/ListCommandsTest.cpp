// Filled in by the tests of its commands.
