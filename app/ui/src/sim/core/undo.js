// Undo and redo stacks of design texts.

export const UNDO_LIMIT = 200;

export class UndoHistory {
  constructor(limit = UNDO_LIMIT) {
    this.limit = limit;
    this.undoStack = [];
    this.redoStack = [];
  }

  // Records before as a step when the design text changed; answers whether it did.
  commit(before, now) {
    if (typeof before !== 'string' || before === now) return false;
    this.undoStack.push(before);
    this.recorded = (this.recorded ?? 0) + 1;
    while (this.undoStack.length > this.limit) this.undoStack.shift();
    this.redoStack.length = 0;
    return true;
  }

  // Each answers the text to restore, or null.
  undo(now) {
    if (!this.undoStack.length) return null;
    this.redoStack.push(now);
    return this.undoStack.pop();
  }

  redo(now) {
    if (!this.redoStack.length) return null;
    this.undoStack.push(now);
    return this.redoStack.pop();
  }

  // A mark for fold(): how many steps were ever recorded.
  mark() { return this.recorded ?? 0; }

  // Joins the steps recorded since the mark into one: undoing it goes back
  // to the design as it was at the mark.
  fold(mark) {
    const n = Math.min(this.mark() - mark, this.undoStack.length);
    if (n > 1) this.undoStack.splice(this.undoStack.length - n + 1);
  }

  get canUndo() { return this.undoStack.length > 0; }
  get canRedo() { return this.redoStack.length > 0; }
}
