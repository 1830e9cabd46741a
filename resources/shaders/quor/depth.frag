// The shadow passes of rocks, hardware and finds: depth only.
void main()
{
}
