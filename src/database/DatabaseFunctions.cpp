// Record operations on the open collection database.
