//! Rewriting of `Self` into a concrete type and of the receiver `self` into `__self`, on tokens.
//!
//! `Self` takes the form its position needs: the type itself where a type stands
//! (`Foo<T>`), the type in turbofish form where an expression or a pattern names it
//! (`Foo::<T>`, `Foo::<T> { .. }`, `Foo::<T>::V(x)` in a pattern) and a qualified self
//! before an associated item (`<Foo<T>>::new()`). Nested items keep their own `Self` and
//! `self`; the tokens of a macro call are rewritten unless they declare a function (a `fn`
//! that no parameter list follows) or a union, or hold `impl`, `trait`, `struct` or `enum`,
//! which may declare a `self` or `Self` of their own, and there, where no position is known,
//! `Self` takes the turbofish form, which every position accepts. A format string's capture
//! of `self` becomes a named argument.

use super::format_args::receiver_passed;
use crate::syntax::{
    ends_operand, ident_eq, is_keyword, is_punct, starts_macro_call, Delimiter, Generics, Group,
    Ident, Spacing, Span, TokenStream, TokenTree,
};

/// The identifier `__self` that takes the place of the receiver `self` at `span`.
///
/// It has the hygiene of a macro's own local, so that a `__self` the user
/// writes neither shadows it nor is shadowed by it.
pub(crate) fn receiver_ident(span: Span) -> Ident {
    Ident::new("__self", Span::mixed_site().located_at(span))
}

/// Whether the identifier `name` occurs anywhere in `tokens`, groups included.
pub(crate) fn contains_ident(tokens: &TokenStream, name: &str) -> bool {
    tokens.clone().into_iter().any(|token| match token {
        TokenTree::Ident(ident) => ident_eq(&ident, name),
        TokenTree::Group(group) => contains_ident(&group.stream(), name),
        TokenTree::Literal(_) | TokenTree::Punct(_) => false,
    })
}

/// The keywords of a macro call's tokens that start an item whose `Self` is its own.
const OWN_SELF_KEYWORDS: &[&str] = &["impl", "trait", "struct", "enum"];

/// Whether macro tokens may declare a `self` or `Self` of their own, groups included: a
/// function (`fn name`, `fn $name`; `fn(u8)` is a pointer type) or an item whose `Self` is
/// its own, a union (`union U`) among them.
fn declares_own_receiver(tokens: &TokenStream) -> bool {
    let tokens: Vec<TokenTree> = tokens.clone().into_iter().collect();
    tokens.iter().enumerate().any(|(at, token)| match token {
        TokenTree::Ident(ident) if ident_eq(ident, "fn") => !matches!(
            tokens.get(at + 1),
            Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Parenthesis
        ),
        // `union` is a name too, as in `a.union(&b)`.
        TokenTree::Ident(ident) if ident_eq(ident, "union") => {
            matches!(tokens.get(at + 1), Some(TokenTree::Ident(_)))
        }
        TokenTree::Ident(ident) => OWN_SELF_KEYWORDS.iter().any(|name| ident_eq(ident, name)),
        TokenTree::Group(group) => declares_own_receiver(&group.stream()),
        TokenTree::Literal(_) | TokenTree::Punct(_) => false,
    })
}

/// The rewriter of `Self` into the self type `self_ty` and of `self` into `__self`.
pub(crate) struct ReplaceReceiver<'a>(pub(crate) &'a [TokenTree]);

/// What the tokens being rewritten are.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Context {
    Type,
    Expr,
    Pattern,
}

/// Where an expression ends.
#[derive(Clone, Copy, PartialEq, Eq)]
enum End {
    /// At the end of its group.
    Group,
    /// At a `;`, or where an item or `let` follows a block.
    Statement,
    /// At a `,`, or where the next arm of a `match` follows a block.
    Arm,
    /// Before the block of an `if`, `while`, `match` or `for`, where no struct literal stands.
    Condition,
}

impl ReplaceReceiver<'_> {
    /// The tokens of the type `ty` with `Self` replaced; a type that names no `Self` is kept.
    pub(crate) fn replaced_type(&self, ty: &TokenStream) -> TokenStream {
        if !contains_ident(ty, "Self") {
            return ty.clone();
        }
        self.rewritten(ty, Context::Type)
    }

    /// A copy of `generics` with `Self` replaced, where clause included.
    pub(crate) fn replaced_generics(&self, generics: &Generics) -> Generics {
        generics.rewritten(|tokens| self.replaced_type(tokens))
    }

    /// The statements `stmts` of a function body, rewritten.
    pub(crate) fn replaced_block(&self, stmts: &[TokenTree]) -> TokenStream {
        let mut out = Vec::new();
        self.block(stmts, &mut out);
        out.into_iter().collect()
    }

    fn rewritten(&self, tokens: &TokenStream, context: Context) -> TokenStream {
        let tokens: Vec<TokenTree> = tokens.clone().into_iter().collect();
        let mut out = Vec::new();
        self.run(&tokens, context, End::Group, &mut out);
        out.into_iter().collect()
    }

    /// The self type with every top-level token at `span`.
    fn self_ty(&self, span: Span) -> Vec<TokenTree> {
        let mut out = Vec::with_capacity(self.0.len());
        for token in self.0 {
            out.push(respanned(token.clone(), span));
        }
        out
    }

    /// The self type in turbofish form at `span`: `Foo::<T>`.
    fn self_ty_turbofish(&self, span: Span) -> Vec<TokenTree> {
        let mut out = Vec::new();
        let mut depth = 0_usize;
        for (index, token) in self.0.iter().enumerate() {
            if let TokenTree::Punct(punct) = token {
                let previous = index.checked_sub(1).map(|previous| &self.0[previous]);
                match punct.as_char() {
                    '<' => {
                        if depth == 0 && matches!(previous, Some(TokenTree::Ident(_))) {
                            out.push(TokenTree::Punct(punct_at(
                                ':',
                                Spacing::Joint,
                                Span::call_site(),
                            )));
                            out.push(TokenTree::Punct(punct_at(
                                ':',
                                Spacing::Alone,
                                Span::call_site(),
                            )));
                        }
                        depth += 1;
                    }
                    '>' if !is_arrow(previous) => depth = depth.saturating_sub(1),
                    _ => {}
                }
            }
            out.push(respanned(token.clone(), span));
        }
        out
    }

    /// The self type as a qualified self at `span`: `<Foo<T>>`.
    fn self_ty_qualified(&self, span: Span) -> Vec<TokenTree> {
        let mut out = vec![TokenTree::Punct(punct_at('<', Spacing::Alone, span))];
        out.extend(self.self_ty(span));
        out.push(TokenTree::Punct(punct_at('>', Spacing::Alone, span)));
        out
    }

    /// Rewrites the statements and items of a block.
    fn block(&self, tokens: &[TokenTree], out: &mut Vec<TokenTree>) {
        let mut index = 0;
        while index < tokens.len() {
            let rest = &tokens[index..];
            let attrs = attributes_length(rest);
            out.extend(rest[..attrs].iter().cloned());
            let rest = &rest[attrs..];
            index += attrs;
            if rest.is_empty() {
                break;
            }
            if let Some(length) = item_length(rest) {
                if is_keyword(rest.first(), "macro_rules") {
                    out.extend(rest[..2].iter().cloned());
                    out.push(rest[2].clone());
                    self.macro_group(&rest[0], &rest[3], out);
                    out.extend(rest[4..length].iter().cloned());
                } else {
                    out.extend(rest[..length].iter().cloned());
                }
                index += length;
            } else if is_keyword(rest.first(), "let") {
                index += self.let_statement(rest, out);
            } else if is_punct(rest.first(), ';') {
                out.push(rest[0].clone());
                index += 1;
            } else {
                let read = self.run(rest, Context::Expr, End::Statement, out);
                index += read.max(1);
                if read == 0 {
                    out.push(rest[0].clone());
                }
            }
        }
    }

    /// Rewrites `let pattern: Type = value else { ... };`; returns how many tokens it read.
    fn let_statement(&self, tokens: &[TokenTree], out: &mut Vec<TokenTree>) -> usize {
        out.push(tokens[0].clone());
        let mut index = 1;
        let pattern = until(&tokens[index..], &|tokens, at| {
            is_lone_colon(tokens, at) || is_lone_eq(tokens, at) || is_punct(tokens.get(at), ';')
        });
        self.run(
            &tokens[index..index + pattern],
            Context::Pattern,
            End::Group,
            out,
        );
        index += pattern;
        if is_lone_colon(tokens, index) {
            out.push(tokens[index].clone());
            index += 1;
            let ty = until(&tokens[index..], &|tokens, at| {
                is_lone_eq(tokens, at) || is_punct(tokens.get(at), ';')
            });
            self.run(&tokens[index..index + ty], Context::Type, End::Group, out);
            index += ty;
        }
        if is_lone_eq(tokens, index) {
            out.push(tokens[index].clone());
            index += 1;
            index += self.run(&tokens[index..], Context::Expr, End::Statement, out);
        }
        if is_punct(tokens.get(index), ';') {
            out.push(tokens[index].clone());
            index += 1;
        }
        index
    }

    /// Rewrites the tokens of one context until `end`; returns how many tokens it read.
    fn run(
        &self,
        tokens: &[TokenTree],
        context: Context,
        end: End,
        out: &mut Vec<TokenTree>,
    ) -> usize {
        let mut index = 0;
        let mut operand = false;
        while index < tokens.len() {
            let token = &tokens[index];
            let rest = &tokens[index..];
            match token {
                TokenTree::Punct(punct) => match punct.as_char() {
                    ';' if end == End::Statement => return index,
                    ',' if end == End::Arm => return index,
                    ';' if context == Context::Type && tokens_are_array(tokens, index) => {
                        out.push(token.clone());
                        index += 1;
                        index += self.run(&tokens[index..], Context::Expr, End::Group, out);
                        continue;
                    }
                    '#' if matches!(rest.get(1), Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Bracket) =>
                    {
                        out.extend(rest[..2].iter().cloned());
                        index += 2;
                        continue;
                    }
                    '\'' if matches!(rest.get(1), Some(TokenTree::Ident(_))) => {
                        out.extend(rest[..2].iter().cloned());
                        index += 2;
                        operand = true;
                        continue;
                    }
                    '<' if context != Context::Type
                        && (!operand || after_path_sep(tokens, index)) =>
                    {
                        let length = angle_length(rest);
                        out.push(token.clone());
                        self.run(
                            &rest[1..length.saturating_sub(1)],
                            Context::Type,
                            End::Group,
                            out,
                        );
                        if length > 1 {
                            out.push(rest[length - 1].clone());
                        }
                        index += length.max(1);
                        operand = true;
                        continue;
                    }
                    '|' if context == Context::Expr && !operand => {
                        index += self.closure(rest, out);
                        operand = false;
                        continue;
                    }
                    _ => {
                        out.push(token.clone());
                        // A `>` here compares or shifts: the `<` branch reads generic
                        // arguments up to their `>`.
                        operand = punct.as_char() == '?';
                    }
                },
                TokenTree::Literal(_) => {
                    out.push(token.clone());
                    operand = true;
                }
                TokenTree::Group(group) => {
                    if end == End::Condition && group.delimiter() == Delimiter::Brace {
                        return index;
                    }
                    // Fields follow a path; braces after a group open a block.
                    let after_path = operand
                        && !matches!(
                            index.checked_sub(1).map(|previous| &tokens[previous]),
                            Some(TokenTree::Group(_))
                        );
                    let read = self.group(group, context, after_path, end, out);
                    index += 1;
                    operand = true;
                    if read && self.ends_after_block(&tokens[index..], end) {
                        return index;
                    }
                    continue;
                }
                TokenTree::Ident(ident) => {
                    if let Some(read) = self.ident(ident, tokens, index, context, end, out) {
                        index += read;
                        // A cast ends with its type, an operand.
                        operand = ends_operand(ident) || ident_eq(ident, "as");
                        if read > 1
                            && context == Context::Expr
                            && self.ends_after_block(&tokens[index..], end)
                            && matches!(tokens.get(index - 1), Some(TokenTree::Group(_)))
                        {
                            return index;
                        }
                        continue;
                    }
                    out.push(token.clone());
                    operand = ends_operand(ident);
                }
            }
            index += 1;
        }
        index
    }

    /// Whether an expression that ends with a block ends there: an item or `let` follows it
    /// in a block, attributes before them or not, the next arm follows it in a `match`.
    fn ends_after_block(&self, rest: &[TokenTree], end: End) -> bool {
        match end {
            End::Statement => {
                let rest = &rest[attributes_length(rest)..];
                item_length(rest).is_some() || is_keyword(rest.first(), "let")
            }
            End::Arm => next_arm_follows(rest),
            End::Group | End::Condition => false,
        }
    }

    /// Rewrites the group `group` in `context`; returns whether it was a block.
    fn group(
        &self,
        group: &Group,
        context: Context,
        after_operand: bool,
        end: End,
        out: &mut Vec<TokenTree>,
    ) -> bool {
        let inner: Vec<TokenTree> = group.stream().into_iter().collect();
        let mut rewritten = Vec::new();
        let is_block = match group.delimiter() {
            Delimiter::Brace if context == Context::Type => {
                self.block(&inner, &mut rewritten);
                false
            }
            Delimiter::Brace if after_operand && end != End::Condition => {
                // The fields of a struct literal or pattern.
                self.run(&inner, context, End::Group, &mut rewritten);
                false
            }
            Delimiter::Brace => {
                self.block(&inner, &mut rewritten);
                true
            }
            Delimiter::Parenthesis | Delimiter::Bracket | Delimiter::None => {
                self.run(&inner, context, End::Group, &mut rewritten);
                false
            }
        };
        let mut new = Group::new(group.delimiter(), rewritten.into_iter().collect());
        new.set_span(group.span());
        out.push(TokenTree::Group(new));
        is_block
    }

    /// Rewrites what starts with the identifier at `index`, if it is `Self`, `self`, a macro
    /// call or a keyword that starts a construct; returns how many tokens it read.
    fn ident(
        &self,
        ident: &Ident,
        tokens: &[TokenTree],
        index: usize,
        context: Context,
        end: End,
        out: &mut Vec<TokenTree>,
    ) -> Option<usize> {
        let rest = &tokens[index..];
        let text = ident.to_string();
        let path_follows = starts_path_sep(&rest[1..]);
        if starts_macro_call(rest) {
            out.extend(rest[..2].iter().cloned());
            self.macro_group(&rest[0], &rest[2], out);
            return Some(3);
        }
        match text.as_str() {
            "Self" if !after_path_sep(tokens, index) => {
                let span = ident.span();
                let has_arguments = (path_follows && is_punct(rest.get(3), '<'))
                    || (context == Context::Type && is_punct(rest.get(1), '<'));
                if has_arguments {
                    return None;
                }
                let replacement = match context {
                    Context::Type if path_follows => self.self_ty_qualified(span),
                    Context::Type => self.self_ty(span),
                    _ if !path_follows => self.self_ty_turbofish(span),
                    _ => {
                        let after = path_end(rest);
                        let next = rest.get(after);
                        let names_struct = match next {
                            Some(TokenTree::Group(group)) => match context {
                                Context::Pattern => matches!(
                                    group.delimiter(),
                                    Delimiter::Brace | Delimiter::Parenthesis
                                ),
                                _ => group.delimiter() == Delimiter::Brace && end != End::Condition,
                            },
                            _ => false,
                        };
                        if names_struct {
                            self.self_ty_turbofish(span)
                        } else {
                            self.self_ty_qualified(span)
                        }
                    }
                };
                out.extend(replacement);
                Some(1)
            }
            "self" if !path_follows && !after_path_sep(tokens, index) => {
                out.push(TokenTree::Ident(receiver_ident(ident.span())));
                Some(1)
            }
            _ if context != Context::Expr => None,
            "if" | "while" => {
                out.push(rest[0].clone());
                let mut read = 1;
                read += self.run(&rest[read..], Context::Expr, End::Condition, out);
                read += self.block_group(&rest[read..], out);
                Some(read)
            }
            "match" => {
                out.push(rest[0].clone());
                let mut read = 1;
                read += self.run(&rest[read..], Context::Expr, End::Condition, out);
                if let Some(TokenTree::Group(arms)) = rest.get(read) {
                    let inner: Vec<TokenTree> = arms.stream().into_iter().collect();
                    let mut rewritten = Vec::new();
                    self.arms(&inner, &mut rewritten);
                    let mut new = Group::new(arms.delimiter(), rewritten.into_iter().collect());
                    new.set_span(arms.span());
                    out.push(TokenTree::Group(new));
                    read += 1;
                }
                Some(read)
            }
            "for" if !is_punct(rest.get(1), '<') => {
                out.push(rest[0].clone());
                let pattern = until(&rest[1..], &|tokens, at| is_keyword(tokens.get(at), "in"));
                self.run(&rest[1..=pattern], Context::Pattern, End::Group, out);
                let mut read = 1 + pattern;
                if let Some(in_token) = rest.get(read) {
                    out.push(in_token.clone());
                    read += 1;
                }
                read += self.run(&rest[read..], Context::Expr, End::Condition, out);
                read += self.block_group(&rest[read..], out);
                Some(read)
            }
            "let" => {
                out.push(rest[0].clone());
                let pattern = until(&rest[1..], &is_lone_eq);
                self.run(&rest[1..=pattern], Context::Pattern, End::Group, out);
                Some(1 + pattern)
            }
            "as" => {
                out.push(rest[0].clone());
                let ty = type_length(&rest[1..]);
                self.run(&rest[1..=ty], Context::Type, End::Group, out);
                Some(1 + ty)
            }
            _ => None,
        }
    }

    /// Rewrites the block that `tokens` start with, if any; returns how many tokens it read.
    fn block_group(&self, tokens: &[TokenTree], out: &mut Vec<TokenTree>) -> usize {
        match tokens.first() {
            Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Brace => {
                self.group(group, Context::Expr, false, End::Group, out);
                1
            }
            _ => 0,
        }
    }

    /// Rewrites the arms of a `match`.
    fn arms(&self, tokens: &[TokenTree], out: &mut Vec<TokenTree>) {
        let mut index = 0;
        while index < tokens.len() {
            let attrs = attributes_length(&tokens[index..]);
            out.extend(tokens[index..index + attrs].iter().cloned());
            index += attrs;
            let pattern = until(&tokens[index..], &|tokens, at| {
                is_fat_arrow(tokens, at) || is_keyword(tokens.get(at), "if")
            });
            self.run(
                &tokens[index..index + pattern],
                Context::Pattern,
                End::Group,
                out,
            );
            index += pattern;
            if is_keyword(tokens.get(index), "if") {
                let guard = until_in_expr(&tokens[index..], &is_fat_arrow);
                self.run(
                    &tokens[index..index + guard],
                    Context::Expr,
                    End::Group,
                    out,
                );
                index += guard;
            }
            if index + 1 < tokens.len() {
                out.extend(tokens[index..index + 2].iter().cloned());
                index += 2;
            } else {
                out.extend(tokens[index..].iter().cloned());
                return;
            }
            index += self.run(&tokens[index..], Context::Expr, End::Arm, out);
            if is_punct(tokens.get(index), ',') {
                out.push(tokens[index].clone());
                index += 1;
            }
        }
    }

    /// Rewrites a closure's parameters and return type; returns how many tokens it read.
    fn closure(&self, tokens: &[TokenTree], out: &mut Vec<TokenTree>) -> usize {
        let mut index = 1;
        out.push(tokens[0].clone());
        if !is_empty_closure(tokens) {
            let params = until(&tokens[1..], &|tokens, at| is_punct(tokens.get(at), '|'));
            let params = &tokens[1..=params];
            let mut start = 0;
            while start < params.len() {
                let param = until(&params[start..], &|tokens, at| {
                    is_punct(tokens.get(at), ',')
                });
                self.closure_param(&params[start..start + param], out);
                start += param;
                if let Some(comma) = params.get(start) {
                    out.push(comma.clone());
                    start += 1;
                }
            }
            index += params.len();
        }
        if let Some(close) = tokens.get(index) {
            out.push(close.clone());
            index += 1;
        }
        if is_punct(tokens.get(index), '-') && is_punct(tokens.get(index + 1), '>') {
            out.extend(tokens[index..index + 2].iter().cloned());
            index += 2;
            let ty = until(
                &tokens[index..],
                &|tokens, at| matches!(tokens.get(at), Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Brace),
            );
            self.run(&tokens[index..index + ty], Context::Type, End::Group, out);
            index += ty;
        }
        index
    }

    /// Rewrites one closure parameter, `pattern: Type`.
    fn closure_param(&self, tokens: &[TokenTree], out: &mut Vec<TokenTree>) {
        let pattern = until(tokens, &is_lone_colon);
        self.run(&tokens[..pattern], Context::Pattern, End::Group, out);
        if pattern < tokens.len() {
            out.push(tokens[pattern].clone());
            self.run(&tokens[pattern + 1..], Context::Type, End::Group, out);
        }
    }

    /// Rewrites the tokens of the group of a call of the macro `name`, unless they may declare
    /// a `self` or `Self` of their own: a function, a union, an `impl`, `trait`, `struct` or
    /// `enum`.
    fn macro_group(&self, name: &TokenTree, group: &TokenTree, out: &mut Vec<TokenTree>) {
        match group {
            TokenTree::Group(group) if !declares_own_receiver(&group.stream()) => {
                let tokens = receiver_passed(name, &group.stream());
                let mut new = Group::new(group.delimiter(), self.macro_tokens(&tokens));
                new.set_span(group.span());
                out.push(TokenTree::Group(new));
            }
            other => out.push(other.clone()),
        }
    }

    /// The tokens of a macro call rewritten: each `Self` as the type in turbofish form, which
    /// stands as a type, an expression and a pattern alike (`Foo::<T>::V(x)`, where a qualified
    /// `<Foo<T>>::V(x)` is no pattern); each `self` that starts no path as `__self`.
    pub(crate) fn macro_tokens(&self, tokens: &TokenStream) -> TokenStream {
        let input: Vec<TokenTree> = tokens.clone().into_iter().collect();
        let mut out = Vec::with_capacity(input.len());
        for (index, token) in input.iter().enumerate() {
            let path_follows = starts_path_sep(&input[index + 1..]);
            match token {
                TokenTree::Ident(ident) if ident_eq(ident, "Self") => {
                    out.extend(self.self_ty_turbofish(ident.span()));
                }
                TokenTree::Ident(ident) if !path_follows && ident_eq(ident, "self") => {
                    out.push(TokenTree::Ident(receiver_ident(ident.span())));
                }
                TokenTree::Group(group) => {
                    // A macro call among the tokens, `format!(..)` in `vec![..]`.
                    let tokens = match index.checked_sub(2).map(|at| &input[at..index]) {
                        Some([name, bang]) if is_punct(Some(bang), '!') => {
                            receiver_passed(name, &group.stream())
                        }
                        _ => group.stream(),
                    };
                    let mut new = Group::new(group.delimiter(), self.macro_tokens(&tokens));
                    new.set_span(group.span());
                    out.push(TokenTree::Group(new));
                }
                other => out.push(other.clone()),
            }
        }
        out.into_iter().collect()
    }
}

/// `token` at `span`; a group gets it on its delimiters only.
fn respanned(mut token: TokenTree, span: Span) -> TokenTree {
    token.set_span(span);
    token
}

fn punct_at(ch: char, spacing: Spacing, span: Span) -> crate::syntax::Punct {
    crate::syntax::punct(ch, spacing, span)
}

/// Whether `previous` joins a following `>` into `->` or `=>`.
fn is_arrow(previous: Option<&TokenTree>) -> bool {
    matches!(previous, Some(TokenTree::Punct(punct))
        if matches!(punct.as_char(), '-' | '=') && punct.spacing() == Spacing::Joint)
}

/// Whether `tokens` start with `::`.
fn starts_path_sep(tokens: &[TokenTree]) -> bool {
    matches!(tokens, [TokenTree::Punct(first), TokenTree::Punct(second), ..]
        if first.as_char() == ':' && first.spacing() == Spacing::Joint && second.as_char() == ':')
}

/// Whether the token at `index` follows a `::`.
fn after_path_sep(tokens: &[TokenTree], index: usize) -> bool {
    index >= 2 && starts_path_sep(&tokens[index - 2..])
}

/// The number of tokens before the first one at which `stop` holds, at angle depth zero, in
/// tokens of types and patterns. A macro call is read whole: the braces of `m! { ... }` in a
/// type are no block.
fn until(tokens: &[TokenTree], stop: &dyn Fn(&[TokenTree], usize) -> bool) -> usize {
    until_opening(tokens, &angle_opens, stop)
}

/// The number of tokens of the expression that `tokens` start with, up to a top-level `,`.
pub(super) fn argument_length(tokens: &[TokenTree]) -> usize {
    until_in_expr(tokens, &|tokens, at| is_punct(tokens.get(at), ','))
}

/// [`until`] in tokens of an expression, such as a `match` guard, where `a < b` compares.
fn until_in_expr(tokens: &[TokenTree], stop: &dyn Fn(&[TokenTree], usize) -> bool) -> usize {
    until_opening(tokens, &angle_opens_in_expr, stop)
}

/// [`until`] with the `<` at which `opens` holds opening angle brackets.
fn until_opening(
    tokens: &[TokenTree],
    opens: &dyn Fn(&[TokenTree], usize) -> bool,
    stop: &dyn Fn(&[TokenTree], usize) -> bool,
) -> usize {
    let mut depth = 0_usize;
    let mut at = 0;
    while at < tokens.len() {
        if depth == 0 && stop(tokens, at) {
            return at;
        }
        if starts_macro_call(&tokens[at..]) {
            at += 3;
            continue;
        }
        if let TokenTree::Punct(punct) = &tokens[at] {
            match punct.as_char() {
                '<' if opens(tokens, at) => depth += 1,
                '>' if depth > 0
                    && !is_arrow(at.checked_sub(1).map(|previous| &tokens[previous])) =>
                {
                    depth -= 1
                }
                _ => {}
            }
        }
        at += 1;
    }
    tokens.len()
}

/// Whether the `<` at `at` opens generic arguments or a qualified self, rather than compares.
fn angle_opens(tokens: &[TokenTree], at: usize) -> bool {
    let previous = at.checked_sub(1).map(|previous| &tokens[previous]);
    match previous {
        None => true,
        Some(TokenTree::Punct(punct)) => punct.as_char() != ')' && !is_punct(previous, '?'),
        Some(TokenTree::Ident(_)) => {
            after_path_sep(tokens, at) || matches!(previous, Some(TokenTree::Ident(_)))
        }
        Some(TokenTree::Literal(_) | TokenTree::Group(_)) => false,
    }
}

/// Whether the `<` at `at` in an expression opens generic arguments or a qualified self: after
/// `::`, or where no operand precedes it (`if <Self>::f()`); after an operand it compares.
fn angle_opens_in_expr(tokens: &[TokenTree], at: usize) -> bool {
    match at.checked_sub(1).map(|previous| &tokens[previous]) {
        Some(TokenTree::Ident(ident)) => !ends_operand(ident),
        _ => angle_opens(tokens, at),
    }
}

/// The number of tokens from the `<` that `tokens` start with to its `>`, both included.
fn angle_length(tokens: &[TokenTree]) -> usize {
    let mut depth = 0_usize;
    for at in 0..tokens.len() {
        if let TokenTree::Punct(punct) = &tokens[at] {
            match punct.as_char() {
                '<' => depth += 1,
                '>' if !is_arrow(at.checked_sub(1).map(|previous| &tokens[previous])) => {
                    depth = depth.saturating_sub(1);
                    if depth == 0 {
                        return at + 1;
                    }
                }
                _ => {}
            }
        }
    }
    tokens.len()
}

/// The number of tokens of the path that starts with `Self` at the start of `tokens`.
fn path_end(tokens: &[TokenTree]) -> usize {
    let mut at = 1;
    while starts_path_sep(&tokens[at..]) {
        at += 2;
        match tokens.get(at) {
            Some(TokenTree::Ident(_)) => at += 1,
            Some(TokenTree::Punct(punct)) if punct.as_char() == '<' => {
                at += angle_length(&tokens[at..])
            }
            _ => break,
        }
    }
    at
}

/// The number of tokens of the type after `as`.
///
/// Between angle brackets everything belongs to it; outside them a name, `&`, `*` or a
/// parenthesized group only where the type is still open: at its start, after `::`, `->`,
/// `&`, `*`, a lifetime, a literal ABI or a keyword such as `mut`, `dyn` or `fn`. After a
/// complete type, `*`, `&` and the rest are operators of the expression.
fn type_length(tokens: &[TokenTree]) -> usize {
    let mut at = 0;
    let mut depth = 0_usize;
    let mut open = true;
    while let Some(token) = tokens.get(at) {
        let mut next_open = false;
        match token {
            TokenTree::Punct(punct) => match punct.as_char() {
                '-' if punct.spacing() == Spacing::Joint && is_punct(tokens.get(at + 1), '>') => {
                    at += 1;
                    next_open = true;
                }
                // After a cast, `<=` compares; `<` and `<<` would open generic arguments.
                '<' if depth == 0
                    && punct.spacing() == Spacing::Joint
                    && is_punct(tokens.get(at + 1), '=') =>
                {
                    break
                }
                '<' => depth += 1,
                '>' if depth > 0 => depth -= 1,
                ':' => next_open = true,
                '&' | '*' | '\'' if open => next_open = true,
                _ if depth > 0 => {}
                _ => break,
            },
            TokenTree::Ident(ident) if depth == 0 => {
                if !open {
                    break;
                }
                let lifetime = at > 0 && is_punct(tokens.get(at - 1), '\'');
                next_open = lifetime
                    || matches!(
                        ident.to_string().as_str(),
                        "mut" | "const" | "dyn" | "impl" | "unsafe" | "extern" | "fn" | "for"
                    );
            }
            TokenTree::Literal(_) if depth == 0 => next_open = true,
            TokenTree::Group(group)
                if depth == 0 && (!open || group.delimiter() == Delimiter::Brace) =>
            {
                break
            }
            _ => {}
        }
        open = next_open || depth > 0;
        at += 1;
    }
    at
}

/// The number of tokens of the outer and inner attributes that `tokens` start with.
fn attributes_length(tokens: &[TokenTree]) -> usize {
    let mut at = 0;
    loop {
        let bang = usize::from(is_punct(tokens.get(at + 1), '!'));
        match (tokens.get(at), tokens.get(at + 1 + bang)) {
            (Some(TokenTree::Punct(pound)), Some(TokenTree::Group(group)))
                if pound.as_char() == '#' && group.delimiter() == Delimiter::Bracket =>
            {
                at += 2 + bang;
            }
            _ => return at,
        }
    }
}

/// The number of tokens of the item that `tokens` start with, visibility included; `None`
/// when they start a statement or an expression.
fn item_length(tokens: &[TokenTree]) -> Option<usize> {
    let vis = match tokens {
        [first, TokenTree::Group(group), ..]
            if is_keyword(Some(first), "pub") && group.delimiter() == Delimiter::Parenthesis =>
        {
            2
        }
        [first, ..] if is_keyword(Some(first), "pub") => 1,
        _ => 0,
    };
    let rest = &tokens[vis..];
    let keyword =
        |at: usize, words: &[&str]| words.iter().any(|word| is_keyword(rest.get(at), word));
    let to_semicolon = || {
        rest.iter()
            .position(|token| is_punct(Some(token), ';'))
            .map(|at| at + 1)
    };
    if starts_macro_call(rest) {
        return None;
    }
    if keyword(0, &["macro_rules"])
        || (matches!(rest, [TokenTree::Ident(_), TokenTree::Punct(bang), TokenTree::Ident(_), TokenTree::Group(_), ..] if bang.as_char() == '!'))
    {
        let semicolon = usize::from(is_punct(rest.get(4), ';'));
        return Some(vis + 4 + semicolon);
    }
    let is_static_item =
        keyword(0, &["static"]) && !(is_punct(rest.get(1), '|') || keyword(1, &["move", "async"]));
    let length = if is_static_item
        || keyword(0, &["use", "type"])
        || (keyword(0, &["extern"]) && keyword(1, &["crate"]))
    {
        to_semicolon()
    } else if keyword(0, &["const"]) && !keyword(1, &["fn", "unsafe", "async", "extern"]) {
        if matches!(rest.get(1), Some(TokenTree::Group(_))) {
            return None;
        }
        to_semicolon()
    } else if keyword(
        0,
        &[
            "fn", "struct", "enum", "trait", "impl", "mod", "extern", "const", "macro",
        ],
    ) || (keyword(0, &["unsafe"]) && keyword(1, &["fn", "impl", "trait", "extern"]))
        || (keyword(0, &["async"]) && keyword(1, &["fn", "unsafe"]))
        || (keyword(0, &["union", "auto"]) && matches!(rest.get(1), Some(TokenTree::Ident(_))))
    {
        let end = until(rest, &|tokens, at| {
            is_punct(tokens.get(at), ';')
                || matches!(tokens.get(at), Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Brace)
        });
        Some((end + 1).min(rest.len()))
    } else {
        return None;
    };
    Some(vis + length.unwrap_or(rest.len()))
}

/// Whether the tokens at `at` are a lone `:`, not part of `::`.
fn is_lone_colon(tokens: &[TokenTree], at: usize) -> bool {
    is_punct(tokens.get(at), ':') && !starts_path_sep(&tokens[at..]) && !after_colon(tokens, at)
}

fn after_colon(tokens: &[TokenTree], at: usize) -> bool {
    at >= 1
        && matches!(&tokens[at - 1], TokenTree::Punct(punct) if punct.as_char() == ':' && punct.spacing() == Spacing::Joint)
}

/// Whether the token at `at` is a lone `=`, not part of `==`, `=>`, `<=` and the like.
fn is_lone_eq(tokens: &[TokenTree], at: usize) -> bool {
    let Some(TokenTree::Punct(eq)) = tokens.get(at) else {
        return false;
    };
    let joined_before = at >= 1
        && matches!(&tokens[at - 1], TokenTree::Punct(punct) if punct.spacing() == Spacing::Joint);
    eq.as_char() == '='
        && !joined_before
        && !(eq.spacing() == Spacing::Joint
            && matches!(tokens.get(at + 1), Some(TokenTree::Punct(next)) if matches!(next.as_char(), '=' | '>')))
}

/// Whether the tokens at `at` are `=>`.
fn is_fat_arrow(tokens: &[TokenTree], at: usize) -> bool {
    matches!(tokens.get(at), Some(TokenTree::Punct(eq)) if eq.as_char() == '=' && eq.spacing() == Spacing::Joint)
        && is_punct(tokens.get(at + 1), '>')
}

/// Whether a closure starts with `||`.
fn is_empty_closure(tokens: &[TokenTree]) -> bool {
    matches!(tokens, [TokenTree::Punct(first), TokenTree::Punct(second), ..]
        if first.as_char() == '|' && first.spacing() == Spacing::Joint && second.as_char() == '|')
}

/// Whether the `;` at `at` in a bracket group of a type separates an array's length.
fn tokens_are_array(tokens: &[TokenTree], at: usize) -> bool {
    until(tokens, &|tokens, stop| is_punct(tokens.get(stop), ';')) == at
}

/// Whether the next arm of a `match` follows: a `=>` comes before any `,`, a guard's
/// comparisons read as such.
fn next_arm_follows(tokens: &[TokenTree]) -> bool {
    let stop = until_in_expr(tokens, &|tokens, at| {
        is_punct(tokens.get(at), ',') || is_fat_arrow(tokens, at)
    });
    !tokens.is_empty() && is_fat_arrow(tokens, stop)
}

#[cfg(test)]
mod tests {
    use super::ReplaceReceiver;
    use crate::syntax::{lex, spaced as normalize, Cursor, Generics, Span, TokenStream, TokenTree};

    fn trees(source: &str) -> Vec<TokenTree> {
        lex(source).into_iter().collect()
    }

    /// Asserts the rewrite of each block body `(input, expected)` with the self type `self_ty`.
    fn check_blocks_of(self_ty: &str, cases: &[(&str, &str)]) {
        let self_ty = trees(self_ty);
        for (input, expected) in cases {
            let output = ReplaceReceiver(&self_ty).replaced_block(&trees(input));
            assert_eq!(
                normalize(output),
                normalize(lex(expected)),
                "rewriting `{input}`"
            );
        }
    }

    /// Asserts the rewrite of each block body `(input, expected)` with the self type `Foo<T>`.
    fn check_blocks(cases: &[(&str, &str)]) {
        check_blocks_of("Foo<T>", cases);
    }

    #[test]
    fn self_in_paths_takes_the_form_its_position_needs() {
        check_blocks(&[
            ("Self { a: 1 };", "Foo::<T> { a: 1 };"),
            ("let Self(a) = v;", "let Foo::<T>(a) = v;"),
            ("let Self::V { .. } = v;", "let Foo::<T>::V { .. } = v;"),
            ("let Self::V(x) = v;", "let Foo::<T>::V(x) = v;"),
            ("let x = Self;", "let x = Foo::<T>;"),
            ("Self(a);", "Foo::<T>(a);"),
            (
                "let x: Self = Self::new();",
                "let x: Foo<T> = <Foo<T>>::new();",
            ),
            ("Self::V(x);", "<Foo<T>>::V(x);"),
            ("Self::X::Y;", "<Foo<T>>::X::Y;"),
            ("match v { Self::A => {} }", "match v { <Foo<T>>::A => {} }"),
            // A guard compares with `<`: the arms after it are patterns still.
            (
                "match v { Self::A(x) if x < Self::N => {} Self::B(y) if y < 2 => {}, Self::C(z) => {} }",
                "match v { Foo::<T>::A(x) if x < <Foo<T>>::N => {} Foo::<T>::B(y) if y < 2 => {}, Foo::<T>::C(z) => {} }",
            ),
            // The ends of a cast and of `.await` are operands, after which `|` is no closure.
            (
                "let a = x as u8 | Self(1).0; let b: Self = Self(2);",
                "let a = x as u8 | Foo::<T>(1).0; let b: Foo<T> = Foo::<T>(2);",
            ),
            (
                "let c = y.await | Self(3).0; let d: Self = Self(4);",
                "let c = y.await | Foo::<T>(3).0; let d: Foo<T> = Foo::<T>(4);",
            ),
            ("Self::f::<Self>();", "<Foo<T>>::f::<Foo<T>>();"),
            ("[0; Self::LEN];", "[0; <Foo<T>>::LEN];"),
            ("<Self as Tr>::f();", "<Foo<T> as Tr>::f();"),
            ("let _: <Self as Tr>::X;", "let _: <Foo<T> as Tr>::X;"),
            ("let _: Self::Item;", "let _: <Foo<T>>::Item;"),
            ("let _: Vec<Self>;", "let _: Vec<Foo<T>>;"),
            (
                "let _: &mut [Self; Self::N];",
                "let _: &mut [Foo<T>; <Foo<T>>::N];",
            ),
            (
                "let _: Box<dyn Fn(Self) -> Self>;",
                "let _: Box<dyn Fn(Foo<T>) -> Foo<T>>;",
            ),
            ("let _: Vec<Self::Item>;", "let _: Vec<<Foo<T>>::Item>;"),
            (
                "let _ = |m: Map<u8, Self>, (a, b): (u8, Self)| m;",
                "let _ = |m: Map<u8, Foo<T>>, (a, b): (u8, Foo<T>)| m;",
            ),
            // A leading `::` or generic arguments on `Self` mean some other path.
            ("::Self::X;", "::Self::X;"),
            ("Self::<U>::X;", "Self::<U>::X;"),
            ("let _: ::Self::X;", "let _: ::Self::X;"),
            ("let _: Self<U>::X;", "let _: Self<U>::X;"),
        ]);
    }

    #[test]
    fn struct_paths_take_the_self_type_in_turbofish_form() {
        for (self_ty, path, expected) in [
            ("Foo<T>", "Self", "Foo::<T>"),
            ("Foo<T>", "Self::V::W", "Foo::<T>::V::W"),
            ("Foo", "Self::V", "Foo::V"),
            (
                "crate::m::Foo<'a, T, N>",
                "Self::V",
                "crate::m::Foo::<'a, T, N>::V",
            ),
            ("::m::Foo<T>", "Self", "::m::Foo::<T>"),
            ("Foo<T>", "::Self", "::Self"),
            ("Foo<T>", "Self::<U>::V", "Self::<U>::V"),
            ("Foo<T>", "Other::V", "Other::V"),
        ] {
            let input = format!("let _ = {path} {{}};");
            let expected = format!("let _ = {expected} {{}};");
            check_blocks_of(self_ty, &[(&input, &expected)]);
        }
        check_blocks_of(
            "Foo",
            &[("Self { a }; Self::new();", "Foo { a }; <Foo>::new();")],
        );
    }

    #[test]
    fn receiver_becomes_double_underscore_self() {
        check_blocks(&[
            ("self.x;", "__self.x;"),
            ("self.f();", "__self.f();"),
            ("let s = self;", "let s = __self;"),
            ("let c = || self.x;", "let c = || __self.x;"),
            ("Self::method(&self);", "<Foo<T>>::method(&__self);"),
            (
                "let Self { a, .. } = &*self;",
                "let Foo::<T> { a, .. } = &*__self;",
            ),
            ("self::other();", "self::other();"),
            ("let _: self::Bar;", "let _: self::Bar;"),
        ]);
    }

    #[test]
    fn nested_items_keep_their_self() {
        let untouched = [
            "fn inner(&self) -> Self { self.x }",
            "impl Tr for Bar { fn f(self) -> Self { Self::new(self) } }",
            "struct Inner(Box<Self>);",
            "mod m { const C: Self = Self; }",
            "my_macro! name { self Self }",
            "struct Inner where m!{u8}: Sized { next: Option<Box<Self>> }",
        ];
        let cases: Vec<(&str, &str)> = untouched.iter().map(|item| (*item, *item)).collect();
        check_blocks(&cases);
        check_blocks(&[
            (
                "fn inner(&self) { self.x } self.x;",
                "fn inner(&self) { self.x } __self.x;",
            ),
            // An item after a statement that ends with a block, attributes before it or not.
            (
                "if a {} #[allow(x)] impl Bar { const C: Self = Self; } loop {} struct I(Box<Self>); Self::f();",
                "if a {} #[allow(x)] impl Bar { const C: Self = Self; } loop {} struct I(Box<Self>); <Foo<T>>::f();",
            ),
            (
                "match v {} #[a] #[b] let s: Self = self;",
                "match v {} #[a] #[b] let s: Foo<T> = __self;",
            ),
            // A block after a block is one too, and its items keep their own `self`.
            (
                "{ self.x; } { impl Bar { fn f(&self) {} } } loop {} { fn g(self) {} }",
                "{ __self.x; } { impl Bar { fn f(&self) {} } } loop {} { fn g(self) {} }",
            ),
        ]);
    }

    #[test]
    fn macro_tokens_are_rewritten_unless_they_declare_their_own_receiver() {
        check_blocks(&[
            ("println!(\"{}\", self.x);", "println!(\"{}\", __self.x);"),
            ("m!(Self::new());", "m!(Foo::<T>::new());"),
            ("m!(Self);", "m!(Foo::<T>);"),
            ("m!(Self: Sized);", "m!(Foo::<T>: Sized);"),
            ("m!(Self : : X);", "m!(Foo::<T> : : X);"),
            ("m!([Self::X, (self)]);", "m!([Foo::<T>::X, (__self)]);"),
            (
                "matches!(v, Self::B(_) | Self { .. } | Self(1));",
                "matches!(v, Foo::<T>::B(_) | Foo::<T> { .. } | Foo::<T>(1));",
            ),
            ("m!(self::f(), self);", "m!(self::f(), __self);"),
            ("m!(\"fn\", self);", "m!(\"fn\", __self);"),
            ("let _: m!(Self);", "let _: m!(Foo::<T>);"),
            ("let m!(Self) = v;", "let m!(Foo::<T>) = v;"),
            ("m!(fn f() {} self Self);", "m!(fn f() {} self Self);"),
            // A function pointer type declares nothing.
            (
                "assert!(self.f == g as fn(Self), \"{}\", Self::N);",
                "assert!(__self.f == g as fn(Foo::<T>), \"{}\", Foo::<T>::N);",
            ),
            (
                "macro_rules! m { ($f:ident) => { fn $f(&self) {} } }",
                "macro_rules! m { ($f:ident) => { fn $f(&self) {} } }",
            ),
            (
                "m! { impl Bar { const K: u32 = <Self as Tr>::K; } }",
                "m! { impl Bar { const K: u32 = <Self as Tr>::K; } }",
            ),
            (
                "m!(trait T: Into<Self> {} self);",
                "m!(trait T: Into<Self> {} self);",
            ),
            (
                "m!(struct S(Box<Self>); Self);",
                "m!(struct S(Box<Self>); Self);",
            ),
            (
                "m!(enum E { A(Box<Self>) });",
                "m!(enum E { A(Box<Self>) });",
            ),
            ("m!(r#struct, Self);", "m!(r#struct, Foo::<T>);"),
            (
                "m!(union U { a: Box<Self> });",
                "m!(union U { a: Box<Self> });",
            ),
            (
                "m!(self.a.union(&b), Self);",
                "m!(__self.a.union(&b), Foo::<T>);",
            ),
            ("m!({ [fn] } self);", "m!({ [fn] } self);"),
            (
                "macro_rules! m { () => { self.x } }",
                "macro_rules! m { () => { __self.x } }",
            ),
            (
                "macro_rules! m { () => { fn f() {} self.x } }",
                "macro_rules! m { () => { fn f() {} self.x } }",
            ),
        ]);
    }

    #[test]
    fn format_strings_pass_a_captured_receiver_by_name() {
        check_blocks(&[
            (
                "println!(\"{self:?} {x} {{self}}\");",
                "println!(\"{__self:?} {x} {{self}}\", __self = __self);",
            ),
            (
                "write!(f, r#\"{self}\"#,); vec![format!(\"{self:>4}\")];",
                "write!(f, r#\"{__self}\"#, __self = __self); vec![format!(\"{__self:>4}\", __self = __self)];",
            ),
            (
                "assert_eq!(a < b, Map::<u8, u8>::new(), \"{self:?}\");",
                "assert_eq!(a < b, Map::<u8, u8>::new(), \"{__self:?}\", __self = __self);",
            ),
            // Not a capture, not a format string, or one only in some editions.
            ("println!(\"{selfish} {}\", self);", "println!(\"{selfish} {}\", __self);"),
            ("write!(\"{self}\"); m!(\"{self}\");", "write!(\"{self}\"); m!(\"{self}\");"),
            ("assert!(c, \"{self}\"); panic!(\"{self}\");", "assert!(c, \"{self}\"); panic!(\"{self}\");"),
        ]);
    }

    #[test]
    fn macro_tokens_without_receiver_are_kept_exactly() {
        let self_ty = trees("Foo<T>");
        for source in [
            "m!(a::b + <c>::d [e; 2] {f} 'x' \"s\")",
            "m![{ fn f() {} } self Self]",
        ] {
            let output = ReplaceReceiver(&self_ty).replaced_block(&trees(source));
            assert_eq!(
                output.to_string(),
                lex(source).to_string(),
                "rewriting `{source}`"
            );
        }
        for (source, changed) in [
            ("a::b [{c}]", false),
            ("a [{self}]", true),
            ("[Self]", true),
        ] {
            let output = ReplaceReceiver(&self_ty).macro_tokens(&lex(source));
            assert_eq!(
                output.to_string() != lex(source).to_string(),
                changed,
                "rewriting `{source}`",
            );
        }
    }

    /// The generics of `source`, an item header such as `struct Foo<T> where T: Copy`.
    fn generics(source: &str) -> Generics {
        let tokens = trees(source);
        let mut cursor = Cursor::new(&tokens[2..], Span::call_site());
        let mut generics = Generics::read(&mut cursor);
        generics.read_where(&mut cursor);
        generics
    }

    /// `generics` written as declared, where clause included.
    fn written(generics: &Generics) -> TokenStream {
        let mut tokens: TokenStream = crate::syntax::ToTokens::to_token_stream(generics);
        tokens.extend([generics.where_tokens()]);
        tokens
    }

    #[test]
    fn generics_and_field_types_are_rewritten() {
        let self_ty = trees("Foo<T>");
        let replace = ReplaceReceiver(&self_ty);
        for (input, expected) in [
            (
                "struct Foo<T: PartialEq<Self>> where Self: Sized",
                "<T: PartialEq<Foo<T>>> where Foo<T>: Sized",
            ),
            (
                "fn __drop_inner<T: Tr<Self>, const N: usize = { Self::N }> where Self: Sized,",
                "<T: Tr<Foo<T>>, const N: usize = { <Foo<T>>::N }> where Foo<T>: Sized,",
            ),
        ] {
            let output = written(&replace.replaced_generics(&generics(input)));
            assert_eq!(
                normalize(output),
                normalize(lex(expected)),
                "rewriting `{input}`"
            );
        }
        for (input, expected) in [
            ("Option<Box<Self>>", "Option<Box<Foo<T>>>"),
            ("[u8; Self::LEN]", "[u8; <Foo<T>>::LEN]"),
            ("m!(Self)", "m!(Foo::<T>)"),
            ("<Self as Tr>::X", "<Foo<T> as Tr>::X"),
            ("Box<Self>", "Box<Foo<T>>"),
            ("Pin<&mut Self>", "Pin<&mut Foo<T>>"),
            ("-> Self", "-> Foo<T>"),
            (
                "[Self; { Self::LEN + m!(Self) }]",
                "[Foo<T>; { <Foo<T>>::LEN + m!(Foo::<T>) }]",
            ),
            ("fn(Self) -> Self", "fn(Foo<T>) -> Foo<T>"),
            ("m!(fn() -> Self)", "m!(fn() -> Foo::<T>)"),
            ("m!(fn f() -> Self)", "m!(fn f() -> Self)"),
            ("Self::Assoc", "<Foo<T>>::Assoc"),
            ("Self<U>::X", "Self<U>::X"),
        ] {
            let output = replace.replaced_type(&lex(input));
            assert_eq!(
                normalize(output),
                normalize(lex(expected)),
                "rewriting `{input}`"
            );
        }
        check_blocks_of("Foo", &[("Self::D as isize;", "<Foo>::D as isize;")]);
        check_blocks(&[
            (
                "x as fn(Self) -> Self; x as Box<dyn Fn() -> Self> as Self;",
                "x as fn(Foo<T>) -> Foo<T>; x as Box<dyn Fn() -> Foo<T>> as Foo<T>;",
            ),
            (
                "a > <Self as Tr>::K; b >> <Self>::N;",
                "a > <Foo<T> as Tr>::K; b >> <Foo<T>>::N;",
            ),
            (
                "x as u32 * Self { a: 2 }.a & Self(3).0; y as &'a mut Self; z as *const Self::X;",
                "x as u32 * Foo::<T> { a: 2 }.a & Foo::<T>(3).0; y as &'a mut Foo<T>; z as *const <Foo<T>>::X;",
            ),
            (
                "x as u32 <= Self(3).0; x as Vec<u8> <= Self(3).0;",
                "x as u32 <= Foo::<T>(3).0; x as Vec<u8> <= Foo::<T>(3).0;",
            ),
        ]);
    }
}
