vertex v
void main() { }
